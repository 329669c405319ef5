/*
 * Checks the multivariate normal, Student-t, Wishart and inverse-Wishart log densities against
 * values computed in R, against closed forms and against one another. The shared matrices P, X and
 * M are copied into the R session by share(), which has to run before an R expression that names
 * them. Tests then assign further inputs, evaluate the reference through rtest, and compare within
 * a tolerance, or bit for bit where two routines should do the same arithmetic. The last test pins
 * the type and text of the errors that badly shaped or indefinite input raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"


namespace {

const double tol = 1e-12;

// A precision (inverse scale) that is far from a covariance, so that
// mixing the two up shows; observations and means as columns.
const arma::mat P{{2.0, 0.6, -0.3}, {0.6, 1.5, 0.4}, {-0.3, 0.4, 0.8}};
// The last column is zero here and in M, so its quadratic form is 0 and the density there is the
// normalising constant alone.
const arma::mat X{{0.5, -1.0, 2.0, 0.0}, {1.5, 0.3, -0.7, 0.0}, {-2.0, 0.9, 1.1, 0.0}};
const arma::mat M{{0.0, 0.2, 1.0, 0.0}, {1.0, -0.5, 0.0, 0.0}, {0.5, 0.5, -1.0, 0.0}};

void share() {
    rtest::assign("P", Rcpp::wrap(P));
    rtest::assign("X", Rcpp::wrap(X));
    rtest::assign("M", Rcpp::wrap(M));
}

// Returns a real arma::vec instead of a subview, so the overloaded density functions are called
// with a plain vector type.
arma::vec col(const arma::mat& A, arma::uword i) { return A.col(i); }

}  // namespace

TEST(MvDensity, NormalWithPrecisionMatchesMvtnorm) {
    share();
    // R counts the columns from 1 and C++ from 0. mvtnorm wants a covariance, hence solve(P) where
    // the C++ side takes P itself.
    const arma::vec want = rtest::vec(
        "sapply(1:4, function(i) mvtnorm::dmvnorm(X[, i], M[, i], solve(P), log = TRUE))");
    const arma::vec got = pdfmvn1_(X, M, P);
    EXPECT_CLOSE(got, want, within::ofwant(tol));
    for (arma::uword i = 0; i < 4; ++i) {
        EXPECT_NEAR(pdfmvn1_(col(X, i), col(M, i), P), want(i), tol);
        // pdfmvn1a_ takes the upper Cholesky factor, not the precision. Equality is exact here and
        // below, so reordering the arithmetic in just one of these routes can fail the test.
        EXPECT_EQ(pdfmvn1a_(col(X, i), col(M, i), arma::chol(P)),
                  pdfmvn1_(col(X, i), col(M, i), P));
        EXPECT_EQ(got(i), pdfmvn1_(col(X, i), col(M, i), P));
    }
    // With x at the mean and an identity precision the distance and log determinant are 0, leaving
    // -p/2 log(2 pi), which for p = 4 is about -3.6758.
    EXPECT_EQ(pdfmvn1_(arma::vec(4, arma::fill::ones), arma::vec(4, arma::fill::ones),
                       arma::mat(arma::eye(4, 4))),
              -4 * 0.9189385332046727);
}

TEST(MvDensity, TWithInverseScaleMatchesMvtnorm) {
    share();
    for (const double nu : {1.0, 4.5, 30.0}) {
        rtest::assign("nu", Rcpp::wrap(nu));
        // solve(P) is the scale matrix of the t, not its covariance; at nu = 1 no covariance
        // exists.
        const arma::vec want = rtest::vec(
            "sapply(1:4, function(i) mvtnorm::dmvt(X[, i], M[, i], solve(P), df = nu, log = "
            "TRUE))");
        EXPECT_CLOSE(pdfmvt1_(X, M, P, nu), want, within::ofwant(tol)) << nu;
        // Unlike pdfmvn1a_, which is given a Cholesky factor, pdfmvt1a_ is given P itself.
        EXPECT_CLOSE(pdfmvt1a_(X, M, P, nu), want, within::ofwant(tol)) << nu;
        for (arma::uword i = 0; i < 4; ++i)
            EXPECT_NEAR(pdfmvt1_(col(X, i), col(M, i), P, nu), want(i), tol);
        // one dimension with precision h: the scalar member, the vector member
        // and the Student-t density with squared scale 1/h
        const double h = 2.5, x = 0.4, mu = -1.1;
        // pdft1_ takes a squared scale, so h = 2.5 becomes 0.4 there. In R the distance 1.5 is
        // standardised by sqrt(h), and log(h) / 2, about 0.458, is the Jacobian of that scaling.
        const double t1 = pdfmvt1_(x, mu, h, nu);
        EXPECT_NEAR(t1, pdft1_(x, mu, 1.0 / h, nu), tol);
        EXPECT_NEAR(
            t1, pdfmvt1_(arma::vec{x}, arma::vec{mu}, arma::mat(1, 1, arma::fill::value(h)), nu),
            tol);
        rtest::assign("h", Rcpp::wrap(h));
        EXPECT_NEAR(t1, rtest::num("dt((0.4 + 1.1) * sqrt(h), nu, log = TRUE) + log(h) / 2"), tol);
    }
}

TEST(MvDensity, ComponentsScaleThePrecision) {
    share();
    const arma::rowvec mu{0.0, 1.0, -2.0}, w{1.0, 0.25, 4.0};
    const arma::vec nu{3.0, 10.0, 1.5};
    const double x = 0.7, c = 2.0;
    rtest::assign("mu", Rcpp::wrap(mu));
    rtest::assign("w", Rcpp::wrap(w));
    rtest::assign("nu", Rcpp::wrap(nu));
    // Component i has precision c * w(i), here 2, 0.5 and 8, so the standard deviations are about
    // 0.707, 1.414 and 0.354.
    EXPECT_CLOSE(pdfmvn2_(x, mu, c, w), rtest::vec("dnorm(0.7, mu, sqrt(1 / (2 * w)), log = TRUE)"),
                 within::ofwant(tol));
    EXPECT_CLOSE(pdfmvn2_(x, 1.0, c, w), rtest::vec("dnorm(0.7, 1, sqrt(1 / (2 * w)), log = TRUE)"),
                 within::ofwant(tol));
    EXPECT_NEAR(pdfmvn2_(x, arma::rowvec{0.2}, 1.0, arma::rowvec{1.0})(0), pdfn1_(x - 0.2), 1e-15);
    // The first call has a mean for each component, the second one mean shared by them.
    const arma::vec tr = pdfmvt2r_(x, mu, c, w, nu);
    const arma::vec ts = pdfmvt2_(x, 1.0, c, w, nu);
    for (arma::uword i = 0; i < 3; ++i) {
        // For w = 0.25 the squared scale is (1 / 2) / 0.25 = 2, the inverse of the precision 0.5.
        // As c and w are powers of two these divisions are exact, so rounding cannot disturb the
        // equality.
        EXPECT_EQ(tr(i), pdft1_(x, mu(i), (1.0 / c) / w(i), nu(i)));
        EXPECT_EQ(ts(i), pdft1_(x, 1.0, (1.0 / c) / w(i), nu(i)));
    }
    // vector observation against lambda_j P
    const arma::vec xv = col(X, 0), mv = col(M, 0);
    // Scaling a 3 x 3 precision by w_j multiplies its determinant by w_j cubed, which adds 1.5
    // log(w_j) to the log density: about 2.079 for w_j = 4. Forgetting the dimension would show
    // here.
    const arma::vec n2 = pdfmvn2_(xv, mv, P, w);
    const arma::vec t2 = pdfmvt2_(xv, mv, P, w, nu);
    for (arma::uword j = 0; j < 3; ++j) {
        EXPECT_NEAR(n2(j), pdfmvn1_(xv, mv, arma::mat(w(j) * P)), tol);
        EXPECT_NEAR(t2(j), pdfmvt1_(xv, mv, arma::mat(w(j) * P), nu(j)), tol);
    }
    EXPECT_NEAR(pdfmvn2_(xv, mv, P, arma::rowvec{1.0})(0), pdfmvn1_(xv, mv, P), tol);
    EXPECT_NEAR(pdfmvt2_(xv, mv, P, arma::rowvec{1.0}, arma::vec{4.0})(0), pdfmvt1_(xv, mv, P, 4.0),
                tol);
}

// From nu = 1e14 on every Student-t member is its normal counterpart within
// 1e-12 (the difference is of order q^2/nu); the log-gamma values of the
// constant are then 1e15 and more, the distances q/nu below rounding.
TEST(MvDensity, TAtLargeDegreesOfFreedomIsNormal) {
    const arma::rowvec mu{0.0, 1.0, -2.0}, w{1.0, 0.25, 4.0};
    const arma::vec xv = col(X, 0), mv = col(M, 0);
    const double x = 0.7, c = 2.0, h = 2.5;
    // At nu = 1e14, lgamma(nu / 2) is about 1.5e15, where neighbouring doubles are 0.25 apart, so
    // subtracting two such values cannot meet 1e-12. At 1e300 even nu * nu overflows.
    for (double nu : {1e14, 1e20, 1e300}) {
        SCOPED_TRACE(nu);
        const arma::vec n = pdfmvn1_(X, M, P);
        EXPECT_CLOSE(pdfmvt1_(X, M, P, nu), n, within::ofwant(1e-12));
        EXPECT_CLOSE(pdfmvt1a_(X, M, P, nu), n, within::ofwant(1e-12));
        for (arma::uword i = 0; i < 4; ++i)
            EXPECT_NEAR(pdfmvt1_(col(X, i), col(M, i), P, nu), n(i), 1e-12);
        EXPECT_NEAR(pdfmvt1_(x, 0.3, h, nu), pdfnor11_(arma::vec{x}, arma::vec{0.3}, h)(0), 1e-12);
        const arma::vec nus(3, arma::fill::value(nu));
        EXPECT_CLOSE(pdfmvt2_(xv, mv, P, w, nus), pdfmvn2_(xv, mv, P, w), within::ofwant(1e-12));
        EXPECT_CLOSE(pdfmvt2r_(x, mu, c, w, nus), pdfmvn2_(x, mu, c, w), within::ofwant(1e-12));
        EXPECT_CLOSE(pdfmvt2_(x, 1.0, c, w, nus), pdfmvn2_(x, 1.0, c, w), within::ofwant(1e-12));
    }
}

TEST(MvDensity, UpperTriangleIsReadWithoutSymmetrising) {
    arma::mat A = P;
    A(2, 0) = 0.3;  // only the lower triangle changes
    const arma::vec x = col(X, 1), m = col(M, 1);
    // Capture has to start before the two calls, because the warning is written while they
    // factorise A.
    testing::internal::CaptureStderr();
    const double n = pdfmvn1_(x, m, A), t = pdfmvt1_(x, m, A, 3.0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("chol(): given matrix is not symmetric"),
              std::string::npos);
    // The upper triangle of A still equals that of P, so the results must be identical.
    EXPECT_EQ(n, pdfmvn1_(x, m, P));
    EXPECT_EQ(t, pdfmvt1_(x, m, P, 3.0));
    // Averaging would turn the entries 0.3 and -0.3 into 0, a different precision and so a
    // different density.
    EXPECT_NE(n, pdfmvn1_(x, m, arma::mat((A + A.t()) / 2.0)));
}

TEST(MvDensity, WishartAndInverseWishartMatchR) {
    share();
    rtest::eval(
        "lmg <- function(p, a) p * (p - 1) / 4 * log(pi) + sum(lgamma(a + (1 - 1:p) / 2));"
        "dwish <- function(W, Sig, nu) { p <- nrow(W); (nu - p - 1) / 2 * log(det(W)) -"
        "  sum(diag(solve(Sig) %*% W)) / 2 - nu * p / 2 * log(2) - nu / 2 * log(det(Sig)) - lmg(p, "
        "nu / 2) };"
        "diwish <- function(W, S, nu) { p <- nrow(W); nu / 2 * log(det(S)) - (nu + p + 1) / 2 * "
        "log(det(W)) -"
        "  sum(diag(S %*% solve(W))) / 2 - nu * p / 2 * log(2) - lmg(p, nu / 2) }");
    const arma::mat W{{1.2, 0.3, 0.1}, {0.3, 0.9, -0.2}, {0.1, -0.2, 2.0}};
    rtest::assign("W", Rcpp::wrap(W));
    // dwish takes a scale matrix, so the inverse scale P is passed as solve(P); diwish below takes
    // P unchanged.
    EXPECT_NEAR(pdfwish1_(W, P, 6.5), rtest::num("dwish(W, solve(P), 6.5)"), tol);
    EXPECT_NEAR(pdfiwish1_(W, P, 6.5), rtest::num("diwish(W, P, 6.5)"), tol);
    const arma::mat w(1, 1, arma::fill::value(1.7)), r(1, 1, arma::fill::value(0.6));
    // A 1 x 1 Wishart is a gamma with shape nu / 2 = 2.5 and rate r / 2 = 0.3; the inverse Wishart
    // reduces to the inverse gamma with the same two numbers.
    EXPECT_NEAR(pdfwish1_(w, r, 5.0), rtest::num("dgamma(1.7, 2.5, rate = 0.3, log = TRUE)"), tol);
    EXPECT_NEAR(pdfwish1_(w, r, 5.0), rtest::num("dwish(matrix(1.7), matrix(1 / 0.6), 5)"), tol);
    EXPECT_NEAR(pdfiwish1_(w, r, 5.0), rtest::num("diwish(matrix(1.7), matrix(0.6), 5)"), tol);
    EXPECT_NEAR(pdfiwish1_(w, r, 5.0), pdfig1_(1.7, 2.5, 0.3), 1e-15);
    const arma::mat I = arma::eye(4, 4);
    // With both matrices the identity the log determinants vanish and half the trace is 2; nu p /
    // 2 = 14 is written as 4 * 3.5.
    EXPECT_NEAR(pdfwish1_(I, I, 7.0), -(4 * 3.5) * std::log(2.0) - lnmgamma_(4, 3.5) - 2.0, tol);
}

TEST(MvDensity, ErrorsOfTheMatrixLibrary) {
    using le = std::logic_error;
    using re = std::runtime_error;
    const arma::vec x{1.0, 2.0, 3.0};
    // Symmetric with eigenvalues 3, 1 and -1, so it fails in the decomposition itself and not on
    // shape or symmetry.
    const arma::mat indef{{1.0, 2.0, 0.0}, {2.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    auto has = [](const std::string& what, const char* text) {
        return what.find(text) != std::string::npos;
    };
    EXPECT_ERROR(pdfmvn1_(x, x, indef), re, "chol(): decomposition failed");
    EXPECT_ERROR(pdfmvt1_(x, x, arma::mat(3, 2), 3.0), le, "chol(): given matrix must be square sized");
    // Only part of the message is matched. If nothing is thrown, thrown() returns "no exception",
    // which lacks the text and fails the check.
    EXPECT_TRUE(has(thrown<le>([&] { pdfmvn1_(x, arma::vec{1.0, 2.0}, P); }), "subtraction"));
    EXPECT_TRUE(has(thrown<le>([&] { pdfmvn1_(X, arma::mat(M.cols(0, 2)), P); }), "subtraction"));
    EXPECT_TRUE(has(thrown<le>([&] { pdfmvn1_(x, x, arma::mat(arma::eye(2, 2))); }),
                    "matrix multiplication"));
    // These bounds errors come from Armadillo's own checks, which defining ARMA_NO_DEBUG would
    // remove.
    EXPECT_ERROR(pdfmvn2_(0.0, arma::rowvec{1.0}, 1.0, arma::rowvec{1.0, 2.0}), std::out_of_range,
                 "Mat::operator(): index out of bounds");
    EXPECT_ERROR(pdfmvt2_(0.0, 0.0, 1.0, arma::rowvec{1.0, 2.0}, arma::vec{3.0}), std::out_of_range,
                 "Mat::operator(): index out of bounds");
    // For a vector observation the mismatch of w and nu surfaces as a whole-vector division, not
    // as an index error as in the scalar case.
    EXPECT_TRUE(has(thrown<le>([&] {
                        pdfmvt2_(x, x, P, arma::rowvec{1.0, 2.0}, arma::vec{3.0});
                    }),
                    "element-wise division"));
    EXPECT_ERROR(pdfwish1_(arma::mat(1, 1, arma::fill::ones), arma::mat(), 3.0), std::out_of_range,
                 "Mat::operator(): index out of bounds");
}
