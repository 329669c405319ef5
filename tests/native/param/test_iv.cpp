/*
 * Checks the likelihoods of the instrumental-variable models against reference values computed
 * separately in R. Data are simulated in the R session and read into C++, while parameter vectors
 * go back through put, so both sides evaluate the same numbers. The references live as globals in
 * that session: ll2 must be defined before ivref is called, and a vector must be put before an R
 * expression names it. The last test covers malformed input, down to the exception type and text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "../updates/fixtures.h"
#include "param/param.h"
#include "rsession.h"

using rtest::put;

namespace {

// In R: ll2(e1, e2, S), the bivariate normal log-likelihood of the pairs
// (e1_i, e2_i) with mean 0 and covariance S, written out.
void define_ll2() {
    // d is the determinant of S, and the bracket over d is the quadratic form in the inverse of S,
    // written out for two dimensions. With S the identity, the pair (1, 1) contributes -log(2 pi)
    // - 1.
    rtest::eval(
        "ll2 <- function(e1, e2, S) { d <- S[1, 1] * S[2, 2] - S[1, 2]^2;"
        "  sum(-log(2 * pi) - 0.5 * log(d) -"
        "      0.5 * (S[2, 2] * e1^2 - 2 * S[1, 2] * e1 * e2 + S[1, 1] * e2^2) / d) }");
}

// Two-equation data [y1, y2, z, 1, x] simulated in R, x on [-500, 1500],
// and in R the hand-written bivariate normal log-likelihood ivref(theta,
// form) with the parameters unpacked by position.
struct TwoEquation {
    arma::mat data;
    // With five data columns h = 5 - 3 = 2, so 2h + 5 = 9 entries are parameters. The trailing 7
    // and -7 would shift the result if they were read.
    arma::vec theta;  // beta (2), alpha, gamma (2), pi, t2, t3, t4, two ignored values

    TwoEquation() {
        define_ll2();
        // ivref works on the reduced form: putting the y2 equation into the y1 equation gives the
        // mean X beta + alpha m2 and the errors u1 + alpha u2 and u2, hence S = B Lam^-1 B'. Lam
        // is the precision of (u1, u2), either given entry by entry or as R'R with R upper
        // triangular and the logs of its diagonal in t[1] and t[3].
        rtest::eval(
            "set.seed(17); N <- 40; x <- runif(N, -500, 1500); z <- rnorm(N, 2, 3);"
            "u2 <- rnorm(N); u1 <- 0.6 * u2 + rnorm(N, sd = 0.7);"
            "y2 <- 1 + 0.001 * x + 0.8 * z + u2; y1 <- -0.5 + 1.3 * y2 + 0.002 * x + u1;"
            "dat <- cbind(y1, y2, z, 1, x);"
            "ivref <- function(theta, form, data = dat) { h <- ncol(data) - 3;"
            "  X <- data[, -(1:3), drop = FALSE];"
            "  beta <- theta[1:h]; alpha <- theta[h + 1]; gam <- theta[h + 1 + 1:h];"
            "  p <- theta[2 * h + 2]; t <- theta[2 * h + 3:5];"
            "  Lam <- if (form == 'plain') matrix(c(t[1], t[2], t[2], t[3]), 2) else {"
            "    R <- matrix(c(exp(t[1]), 0, t[2], exp(t[3])), 2); t(R) %*% R };"
            "  B <- matrix(c(1, 0, alpha, 1), 2); S <- B %*% solve(Lam) %*% t(B);"
            "  m2 <- X %*% gam + data[, 3] * p; m1 <- X %*% beta + alpha * m2;"
            "  ll2(data[, 1] - m1, data[, 2] - m2, S) }");
        data = rtest::mat("dat");
        // The values lie near the simulating ones but not on them, so the residuals are not just
        // the simulated errors.
        theta = {-0.4, 0.0021, 1.25, 0.9, 0.0011, 0.75, 0.3, -0.45, 0.1, 7.0, -7.0};
        put("theta", theta);
    }
};

// Relative tolerance with a floor: a reference of -250 allows 2.5e-8, one of 0.2 allows 1e-10.
double rel(double want) { return 1e-10 * std::max(1.0, std::abs(want)); }

}  // namespace

TEST(IVLikelihood, TwoEquationFormsMatchTheBivariateNormal) {
    const TwoEquation f;
    const arma::vec& th = f.theta;
    // a positive-definite precision for the plain form: (t2, t3, t4) = (1.7, -0.6, 0.9)
    arma::vec plain = th;
    // The determinant is 1.7 * 0.9 - 0.6^2 = 1.17. The entries of theta itself would give 0.3 *
    // 0.1 - 0.45^2 = -0.1725, which is no precision matrix.
    plain.subvec(6, 8) = arma::vec{1.7, -0.6, 0.9};
    put("plain", plain);
    const double logchol = rtest::num("ivref(theta, 'logchol')");

    struct Case {
        const char* name;
        double got, want;
    };
    // Indices count from 0 here and from 1 in R, so {2, 5} and c(3, 6) both name alpha and pi.
    const arma::Col<unsigned int> idx{2, 5};
    put("sub", arma::vec{0.4, -1.1});
    // The functions with N in their name return the negative log-likelihood, hence the minus
    // signs. The case at the precision of the log-Cholesky form multiplies out R'R by hand: exp(2
    // t2), exp(t2) t3 and t3^2 + exp(2 t4), about 1.822, -0.607 and 1.424.
    const Case cases[] = {
        {"likiv1_", likiv1_(plain, f.data), rtest::num("ivref(plain, 'plain')")},
        {"likivlogchol_", likivlogchol_(th, f.data), logchol},
        {"likivlogcholN_", likivlogcholN_(th, f.data), -logchol},
        {"likivlogcholN1_, alpha and pi replaced",
         likivlogcholN1_(arma::vec{0.4, -1.1}, th, idx, f.data),
         -rtest::num("th <- theta; th[c(3, 6)] <- sub; ivref(th, 'logchol')")},
        {"likivlogcholN1_, nothing replaced",
         likivlogcholN1_(arma::vec(), th, arma::Col<unsigned int>(), f.data), -logchol},
        {"likiv1_ at the precision of the log-Cholesky form",
         likiv1_(arma::join_cols(th.head(6), arma::vec{std::exp(2 * 0.3), std::exp(0.3) * -0.45,
                                                       0.45 * 0.45 + std::exp(2 * 0.1)}),
                 f.data),
         logchol},
        {"only the first 2h + 5 parameters are read", likivlogchol_(th.head(9), f.data), logchol},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, rel(c.want)) << c.name;

    // alpha = 0 and t3 = 0: two independent normal regressions
    arma::vec ind = th;
    // With both set to 0 the covariance is diagonal, and the error standard deviations are
    // exp(-t2) and exp(-t4), here exp(-0.3) and exp(-0.1).
    ind(2) = 0.0;
    ind(7) = 0.0;
    put("ind", ind);
    EXPECT_NEAR(likivlogchol_(ind, f.data),
                rtest::num("X <- cbind(1, x); sum(dnorm(y1, X %*% ind[1:2], exp(-ind[7]), log = "
                           "TRUE)) + sum(dnorm(y2, X %*% ind[4:5] + z * ind[6], exp(-ind[9]), "
                           "log = TRUE))"),
                rel(logchol));

    // no observations
    const arma::mat none(0, 5);
    // A matrix with 0 rows keeps its five columns, so h is still 2 and the parameters unpack as
    // usual; the sum over no rows is exactly 0.
    EXPECT_EQ(likiv1_(plain, none), 0.0);
    EXPECT_EQ(likivlogchol_(th, none), 0.0);
    EXPECT_EQ(likivlogcholN_(th, none), 0.0);
    EXPECT_EQ(likivlogcholN1_(arma::vec{1.0}, th, arma::Col<unsigned int>{2}, none), 0.0);
}

TEST(IVLikelihood, ControlFunctionFormMatchesTheNormalDensities) {
    // This test builds no TwoEquation, so it has to define ll2 itself to be able to run alone.
    define_ll2();
    rtest::eval(
        "set.seed(23); N <- 30; x <- runif(N, -500, 1500); w <- rnorm(N);"
        "X2 <- cbind(1, x, w); p1 <- c(0.5, 0.001, -0.8); v <- rnorm(N, sd = 0.9);"
        "y2 <- drop(X2 %*% p1) + v; Z <- cbind(1, x); y1 <- 1 + 0.002 * x + 0.7 * v + rnorm(N);"
        "d1 <- c(0.9, 0.0021, 0.65); P1 <- matrix(1.3);"
        // one endogenous variable and exogenous Z: (y1, y2) is bivariate normal
        "e2 <- y2 - X2 %*% p1; m1 <- Z %*% d1[1:2];"
        "S <- matrix(c(0.8 + d1[3]^2 / 1.3, d1[3] / 1.3, d1[3] / 1.3, 1 / 1.3), 2);"
        "ref1 <- ll2(y1 - m1, e2, S);"
        // two endogenous variables stacked by observation
        "y2s <- c(rbind(y2, y2 - x / 300)); X2s <- X2[rep(1:N, each = 2), ];"
        "X2s[seq(2, 2 * N, 2), 3] <- 0; p2 <- c(0.4, 0.0012, -0.7);"
        "V <- matrix(y2s - X2s %*% p2, ncol = 2, byrow = TRUE);"
        "P2 <- matrix(c(1.4, 0.3, 0.3, 0.9), 2); d2 <- c(0.8, 0.002, 0.5, -0.3);"
        "ref2 <- ll2(V[, 1], V[, 2], solve(P2)) +"
        "  sum(dnorm(y1, cbind(Z, V) %*% d2, sqrt(0.8), log = TRUE))");
    const arma::vec y1 = rtest::vec("y1");
    const arma::mat Z = rtest::mat("Z");
    // y1 given the first-stage error v has variance 0.8, and v has precision 1.3. Jointly var(y1)
    // = 0.8 + 0.65^2 / 1.3 = 1.125, the covariance is 0.65 / 1.3 = 0.5 and var(v) = 1 / 1.3, which
    // is the S behind ref1.
    const double one = likiv_(y1, rtest::vec("y2"), Z, rtest::mat("X2"), rtest::vec("d1"),
                              rtest::vec("p1"), 0.8, rtest::mat("P1"));
    EXPECT_NEAR(one, rtest::num("ref1"), rel(one));
    // y2s holds 60 values, two in a row for each of the 30 observations. ref2 adds the density of
    // the error pairs to that of y1 given them, whose last two coefficients in d2 act on the
    // errors.
    const double two = likiv_(y1, rtest::vec("y2s"), Z, rtest::mat("X2s"), rtest::vec("d2"),
                              rtest::vec("p2"), 0.8, rtest::mat("P2"));
    EXPECT_NEAR(two, rtest::num("ref2"), rel(two));
}

// Several of the expected texts are Armadillo's own, so these cases rely on its bounds and size
// checks being compiled in.
TEST(IVLikelihood, Failures) {
    const TwoEquation f;
    const arma::vec y(4, arma::fill::ones);
    // no first-stage precision: nothing to split the errors by
    EXPECT_ERROR(likiv_(y, y, arma::mat(4, 1, arma::fill::ones), arma::mat(4, 1, arma::fill::ones),
                        arma::vec{1.0}, arma::vec{1.0}, 1.0, arma::mat(0, 0)),
                 std::invalid_argument, "likiv_(): the first-stage precision has no columns");
    // The exogenous matrix has 3 rows against 4 observations, so it cannot be joined to the
    // first-stage errors.
    EXPECT_ERROR(likiv_(y, y, arma::mat(3, 1, arma::fill::ones), arma::mat(4, 1, arma::fill::ones),
                        arma::vec{1.0, 1.0}, arma::vec{1.0}, 1.0, arma::mat(1, 1, arma::fill::eye)),
                 std::logic_error, "join_rows() / join_horiz(): number of rows must be the same");

    // Two columns leave out z, the third column.
    EXPECT_ERROR(likivlogchol_(f.theta, f.data.cols(0, 1)), std::logic_error,
                 "Mat::col(): index out of bounds");
    // Three columns give h = 0, an empty block of exogenous regressors, which is refused as a
    // column range.
    EXPECT_ERROR(likivlogchol_(f.theta, f.data.cols(0, 2)), std::logic_error,
                 "Mat::cols(): indices out of bounds or incorrectly used");
    // Eight entries are one short of 2h + 5 = 9, so t4 is missing.
    EXPECT_ERROR(likivlogchol_(f.theta.head(8), f.data), std::logic_error,
                 "Mat::operator(): index out of bounds");
    // Read as a plain precision, the entries of theta are not positive definite, and the Cholesky
    // factorisation fails.
    EXPECT_ERROR(likiv1_(f.theta, f.data), std::runtime_error, "chol(): decomposition failed");
    EXPECT_ERROR(likivlogcholN1_(arma::vec{1.0}, f.theta, arma::Col<unsigned int>{1, 2}, f.data),
                 std::logic_error, "Mat::elem(): size mismatch");
    // theta has 11 entries, so index 11 is the first one past its end.
    EXPECT_ERROR(likivlogcholN1_(arma::vec{1.0}, f.theta, arma::Col<unsigned int>{11}, f.data),
                 std::logic_error, "Mat::elem(): index out of bounds");
}
