#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "reference.h"

using rtest::put;

namespace {

class Conjugate : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ptest::define_reference();
        // the marginal of y under the conjugate prior: multivariate t with nu0
        // degrees of freedom, location X b0, scale (d0/nu0)(I + X A^-1 X')
        rtest::eval(
            "lmvt <- function(y, X, b0, A, nu0, d0) {"
            "  n <- length(y); S <- d0 / nu0 * (diag(n) + X %*% solve(A, t(X)));"
            "  U <- chol(S); z <- backsolve(U, y - drop(X %*% b0), transpose = TRUE);"
            "  lgamma((nu0 + n) / 2) - lgamma(nu0 / 2) - n / 2 * log(nu0 * pi) -"
            "    sum(log(diag(U))) - (nu0 + n) / 2 * log(1 + sum(z^2) / nu0) }");
    }
};

struct Case {
    const char* code;  // defines y, X, b0, A
    double s2mean, s2sd;
};
const Case cases[] = {
    {"set.seed(61); n <- 15; X <- matrix(1, n, 1); y <- 2 + rnorm(n); b0 <- 0; A <- matrix(0.1)",
     1.0, 0.8},
    {"set.seed(62); n <- 30; x <- runif(n, -500, 900); X <- cbind(1, x);"
     "y <- 1 + 0.01 * x + rnorm(n, sd = 2); b0 <- c(0, 0); A <- diag(c(0.1, 100))",
     3.0, 2.0},
    // far from 0: y around 50000, where y'y and b1'B1inv b1 nearly cancel
    {"set.seed(63); n <- 40; X <- cbind(1, runif(n, 0, 10), rnorm(n, 2000, 300));"
     "y <- drop(X %*% c(5e4, 2, 0.5)) + rnorm(n, sd = 3); b0 <- c(5e4, 0, 0);"
     "A <- diag(c(1e-6, 0.5, 1))",
     9.0, 4.0},
};

vekreg fit(const ptest::Data& d, const arma::mat& unused, const Case& c) {
    return gaussregc_(d.y, d.X, rtest::vec("b0"), unused, rtest::mat("A"), c.s2mean, c.s2sd);
}

// The log marginal likelihood is the multivariate t density of y to 1e-8,
// whatever the unused fourth argument, and the terms add up to it.
TEST_F(Conjugate, LogMarginalIsMultivariateTDensity) {
    for (const Case& c : cases) {
        const ptest::Data d = ptest::data(c.code);
        const vekreg r = fit(d, arma::mat(), c), r2 = fit(d, arma::mat(3, 7).fill(9.0), c);
        put("s2m", c.s2mean);
        put("s2sd", c.s2sd);
        const double want = rtest::num("pr <- igpair(s2m, s2sd); lmvt(y, X, b0, A, pr$nu0, pr$d0)");
        EXPECT_NEAR(r.logmarg, want, 1e-8 * std::max(1.0, std::abs(want))) << c.code;
        EXPECT_EQ(r.logmarg, r2.logmarg);
        EXPECT_SAME(r.B1cov, r2.B1cov);
        EXPECT_EQ(r.logmarg, r.priorbeta + r.priors2 + r.loglik - (r.pdfs2 + r.pdfb));
        EXPECT_NEAR(r.nu0, rtest::num("pr$nu0"), 1e-12);
        EXPECT_NEAR(r.d0, rtest::num("pr$d0"), 1e-12 * r.d0);
        EXPECT_TRUE(std::isnan(r.nse) && r.beta.is_empty());
    }
}

// The posterior moments against the independent draws of bayesm's runireg
// under the same prior (its s2 prior nu ssq / chi-square(nu), nu = nu0,
// ssq = d0 / nu0).
TEST_F(Conjugate, PosteriorMomentsAgreeWithRunireg) {
    rtest::eval("suppressMessages(library(bayesm))");
    for (const Case& c : cases) {
        const ptest::Data d = ptest::data(c.code);
        const vekreg r = fit(d, arma::mat(), c);
        put("s2m", c.s2mean);
        put("s2sd", c.s2sd);
        rtest::eval("pr <- igpair(s2m, s2sd); set.seed(2);"
                    "invisible(capture.output(o <- runireg(Data = list(y = y, X = X),"
                    "  Prior = list(betabar = b0, A = A, nu = pr$nu0, ssq = pr$d0 / pr$nu0),"
                    "  Mcmc = list(R = 40000, nprint = 0))))");
        const arma::mat D = rtest::mat("o$betadraw");
        const arma::vec s2 = rtest::vec("o$sigmasqdraw");
        const arma::vec mean = arma::mean(D, 0).t(), sd = arma::stddev(D, 0, 0).t();
        for (arma::uword j = 0; j < mean.n_elem; ++j)
            EXPECT_NEAR(r.b1(j), mean(j), 4 * sd(j) / std::sqrt(40000.0)) << c.code;
        const arma::mat C = arma::cov(D);
        EXPECT_TRUE(arma::all(arma::abs(C.diag() / r.B1cov.diag() - 1) < 0.04)) << c.code;
        EXPECT_NEAR(arma::mean(s2), r.s2bar, 0.02 * r.s2bar) << c.code;
        EXPECT_NEAR(arma::stddev(s2), r.s2sd, 0.05 * r.s2sd) << c.code;
        EXPECT_NEAR(r.nu1, d.y.n_elem + r.nu0, 1e-12);
    }
}

arma::mat pd(const char* code) {
    rtest::eval(code);
    return rtest::mat("X");
}

vekysim sim(const arma::mat& X, double s2m, double s2sd, int R, int seed) {
    return seeded(seed, [&] {
        return gaussregcpriorysim_(X, rtest::vec("b0"), rtest::mat("V"), s2m, s2sd, R);
    });
}

// Replayed in R: per replicate one gamma, then k normals, then n normals.
TEST_F(Conjugate, PriorPredictiveReplaysInR) {
    const arma::mat X = pd("X <- cbind(1, c(-300, 20, 450, 800)); b0 <- c(2, 0.01);"
                           "V <- matrix(c(2, 0.001, 0.001, 1e-5), 2)");
    const vekysim s = sim(X, 1.5, 1.0, 7, 3);
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(3); a <- 1.5^2 / 1^2 + 2; L <- chol(V); Y <- sapply(1:7, function(r) {"
                "  s2 <- (a - 1) * 1.5 / rgamma(1, a);"
                "  beta <- b0 + sqrt(s2) * drop(t(L) %*% rnorm(2));"
                "  drop(X %*% beta) + sqrt(s2) * rnorm(4) }); m <- rowMeans(Y);"
                "sdv <- sqrt(rowMeans(Y^2) - m^2); nx <- rnorm(1)");
    EXPECT_CLOSE(s.ymean, rtest::vec("m"), 1e-10);
    EXPECT_CLOSE(s.ylower, rtest::vec("m - 2 * sdv"), 1e-9);
    EXPECT_CLOSE(s.yupper, rtest::vec("m + 2 * sdv"), 1e-9);
    EXPECT_EQ(next, rtest::num("nx"));
}

// At 1e5 replicates the mean X b0 and the standard deviations
// sqrt(E s2 (1 + x_i'V x_i)) within 3%.
TEST_F(Conjugate, PriorPredictiveMoments) {
    const arma::mat X = pd("X <- cbind(1, c(-300, 20, 450, 800, 1500)); b0 <- c(2, 0.01);"
                           "V <- matrix(c(2, 0.001, 0.001, 1e-5), 2)");
    const vekysim s = sim(X, 2.0, 1.0, 100000, 8);
    const arma::vec mean = rtest::vec("drop(X %*% b0)");
    const arma::vec sd = rtest::vec("sqrt(2 * (1 + rowSums((X %*% V) * X)))");
    EXPECT_TRUE(arma::all(arma::abs(s.ymean / mean - 1) < 0.03)) << s.ymean.t() << mean.t();
    const arma::vec got = (s.yupper - s.ylower) / 4;
    EXPECT_TRUE(arma::all(arma::abs(got / sd - 1) < 0.03)) << got.t() << sd.t();
}

// One replicate gives sd 0 exactly; a mean far above a tiny spread makes the
// summed-squares variance round below zero for some observations, taken as
// 0 (not the NaN of its square root); fewer than one replicate is refused.
TEST_F(Conjugate, PriorPredictiveEdges) {
    const arma::mat X = pd("X <- cbind(rep(1, 6)); b0 <- 1e8; V <- matrix(1e-30)");
    const vekysim one = sim(X, 1.0, 0.5, 1, 4);
    EXPECT_SAME(one.ylower, one.ymean);
    EXPECT_SAME(one.yupper, one.ymean);

    const vekysim s = sim(X, 1e-14, 1e-14, 9, 5);
    rtest::eval("set.seed(5); Y <- sapply(1:9, function(r) { s2 <- 2e-14 / rgamma(1, 3);"
                "  b <- b0 + sqrt(s2) * 1e-15 * rnorm(1); b + sqrt(s2) * rnorm(6) });"
                "v <- rowSums(Y * Y) / 9 - (rowSums(Y) / 9)^2");
    EXPECT_GT(rtest::num("sum(v < 0)"), 0);  // the fixture rounds below zero
    EXPECT_TRUE(s.ylower.is_finite() && s.yupper.is_finite());
    EXPECT_TRUE(arma::all(s.ylower <= s.ymean) && arma::all(s.yupper >= s.ymean));

    for (const int R : {0, -2})
        EXPECT_ERROR(sim(X, 1.0, 0.5, R, 1), std::invalid_argument,
                     "gaussregcpriorysim_(): needs R >= 1 replicates");
}

}  // namespace
