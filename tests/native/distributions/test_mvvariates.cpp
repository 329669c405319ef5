/*
 * Replays random vectors and matrices in R: a test sets R's seed, draws through the C++ routines,
 * resets the seed and repeats the algorithm in R code. The generator state is shared by both
 * sides, so agreement requires the same draws in the same order, not just the same distribution.
 * Several routines run after one seed, which makes a surplus or lacking draw in one of them upset
 * the next. Degenerate parameters and mismatched sizes are covered as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::seed_as_after;

namespace {

const double tol = 1e-13;

// A non-symmetric matrix whose symmetric part is positive definite, and that
// symmetric part; both are handed to R as A and As.
const arma::mat A{{2.0, 0.3, -0.4}, {0.7, 1.5, 0.2}, {0.0, 0.6, 3.0}};
// Objects at namespace scope in one file are initialised in the order they are defined, so this
// has to stay below A.
const arma::mat As = (A + A.t()) / 2.0;
const arma::vec mu{1.0, -2.0, 0.5};

void share() {
    rtest::assign("A", Rcpp::wrap(A));
    rtest::assign("As", Rcpp::wrap(As));
    rtest::assign("mu", Rcpp::wrap(mu));
}

}  // namespace

TEST(MvVariates, NormalAndTReplayInR) {
    share();
    const double nu = 4.5;
    // Each normal vector takes three draws, and each t vector takes three normals and then one
    // chi-square; the R code below keeps that order.
    rtest::eval("set.seed(31)");
    const arma::vec n = rndmvn_(mu, A);
    const arma::vec n1 = rndmvn1_(mu, A);
    const arma::vec t = rndmvt_(nu, mu, A);
    const arma::vec t1 = rndmvt1_(nu, mu, A);
    // With U'U = As, t(U) z has covariance As while the backsolve gives covariance As^-1. So
    // rndmvn_ and rndmvt_ read the matrix as a covariance or scale, and rndmvn1_ and rndmvt1_ as a
    // precision or inverse scale.
    rtest::eval(
        "set.seed(31); U <- chol(As);"
        "n <- mu + t(U) %*% rnorm(3); n1 <- mu + backsolve(U, rnorm(3));"
        "z <- rnorm(3); t <- mu + t(U) %*% z / sqrt(rchisq(1, 4.5) / 4.5);"
        "z <- rnorm(3); t1 <- mu + backsolve(U, z) / sqrt(rchisq(1, 4.5) / 4.5)");
    EXPECT_CLOSE(n, rtest::vec("n"), within::ofwant(tol));
    EXPECT_CLOSE(n1, rtest::vec("n1"), within::ofwant(tol));
    EXPECT_CLOSE(t, rtest::vec("t"), within::ofwant(tol));
    EXPECT_CLOSE(t1, rtest::vec("t1"), within::ofwant(tol));
    // the non-symmetric matrix draws as its symmetric part; rmvta is rndmvt_
    rtest::eval("set.seed(32)");
    const arma::vec ts = rndmvt_(nu, mu, As);
    rtest::eval("set.seed(32)");
    EXPECT_SAME(rndmvt_(nu, mu, A), ts);
    rtest::eval("set.seed(32)");
    EXPECT_SAME(rmvta(nu, mu, A), ts);
}

TEST(MvVariates, CovarianceScalesUpPrecisionScalesDown) {
    const arma::mat I4 = 4.0 * arma::eye(3, 3);
    rtest::eval("set.seed(5)");
    const arma::vec a = rndmvn_(mu, arma::eye(3, 3));
    rtest::eval("set.seed(5)");
    const arma::vec b = rndmvn1_(mu, arma::eye(3, 3));
    rtest::eval("set.seed(5)");
    const arma::vec c = rndmvn_(mu, I4);
    rtest::eval("set.seed(5)");
    const arma::vec d = rndmvn1_(mu, I4);
    const arma::vec z = rtest::vec("set.seed(5); rnorm(3)");
    EXPECT_SAME(a, mu + z);
    EXPECT_SAME(b, mu + z);
    EXPECT_SAME(c, mu + 2.0 * z);
    EXPECT_SAME(d, mu + 0.5 * z);
}

TEST(MvVariates, MatrixNormalReplaysInR) {
    const arma::mat M{{1.0, 2.0, 3.0}, {-1.0, 0.0, 1.0}};
    const arma::mat U{{2.0, 0.5}, {0.5, 1.0}};
    rtest::assign("M", Rcpp::wrap(M));
    rtest::assign("U", Rcpp::wrap(U));
    rtest::assign("V", Rcpp::wrap(As));
    rtest::eval("set.seed(12)");
    const arma::mat X = rmatn_(M, U, As, 2, 3);
    rtest::eval("set.seed(12)");
    const arma::mat Xi = rmatn_(M, arma::eye(2, 2), arma::eye(3, 3), 2, 3);
    // matrix() fills by column, so this also fixes the order in which rmatn_ places its six draws.
    // t(chol(U)) then mixes the rows and chol(V) the columns.
    rtest::eval("set.seed(12); Z <- matrix(rnorm(6), 2, 3)");
    EXPECT_CLOSE(X, rtest::mat("M + t(chol(U)) %*% Z %*% chol(V)"), within::ofwant(tol));
    EXPECT_SAME(Xi, M + rtest::mat("Z"));
}

TEST(MvVariates, WishartBartlettOrderReplaysInR) {
    share();
    // T is lower triangular and filled row by row: normals left of the diagonal, then the root of
    // a chi-square with nu - i + 1 degrees of freedom, 6.5, 5.5 and 4.5 for the first call. Taking
    // the chi-squares first would keep the distribution but change the numbers.
    rtest::eval(
        "bartlett <- function(nu, R) { n <- nrow(R); T <- matrix(0, n, n);"
        "  for (i in 1:n) { if (i > 1) for (j in 1:(i - 1)) T[i, j] <- rnorm(1);"
        "    T[i, i] <- sqrt(rchisq(1, nu - i + 1)) };"
        "  U <- chol((R + t(R)) / 2); t(U) %*% (T %*% t(T)) %*% U }");
    rtest::eval("set.seed(40)");
    const arma::mat W = rndw_(6.5, A);
    // This is the inverse of a Wishart draw whose scale is the inverse of As; the two inversions
    // add rounding, and the check on IW is looser for it.
    const arma::mat IW = rndiw_(7.0, As);
    const arma::mat W1 = rndw_(3.0, arma::mat(1, 1, arma::fill::value(2.5)));
    rtest::eval(
        "set.seed(40); W <- bartlett(6.5, A); IW <- solve(bartlett(7, solve(As)));"
        "W1 <- 2.5 * rchisq(1, 3)");
    EXPECT_CLOSE(W, rtest::mat("W"), within::ofwant(tol));
    EXPECT_CLOSE(IW, rtest::mat("IW"), within::ofwant(1e-12));
    EXPECT_CLOSE(W1, rtest::mat("W1"), within::ofwant(tol));
    // nu - i = 0 in the last row leaves a zero on the diagonal of T; a
    // negative one gives NaN without a draw
    rtest::eval("set.seed(41)");
    const arma::mat S = rndw_(2.0, arma::eye(3, 3));
    // The degrees of freedom are 2, 1 and 0, and the last chi-square is 0 without using the
    // generator, so the stream ends after two normals. The determinant is the product of the
    // squared diagonal of T, hence 0.
    EXPECT_TRUE(seed_as_after("set.seed(41); rchisq(1, 2); rnorm(1); rchisq(1, 1); rnorm(2)"));
    EXPECT_NEAR(arma::det(S), 0.0, 1e-12);
    EXPECT_TRUE(S.has_nan() == false);
    EXPECT_TRUE(rndw_(1.0, arma::eye(3, 3)).has_nan());
}

TEST(MvVariates, DirichletZerosTakeNoDraw) {
    const arma::vec a{2.0, 0.0, 3.0};
    rtest::eval("set.seed(50)");
    const arma::vec d = rndiric_(a);
    const arma::vec e = randiric_(a);
    rtest::eval(
        "set.seed(50); g <- c(rgamma(1, 2), 0, rgamma(1, 3)); d <- g / sum(g);"
        "g <- c(rgamma(1, 2), 0, rgamma(1, 3)); e <- g / sum(g)");
    EXPECT_SAME(d, rtest::vec("d"));
    EXPECT_SAME(e, rtest::vec("e"));
    EXPECT_EQ(d(1), 0.0);
    EXPECT_EQ(e(1), 0.0);
    EXPECT_NEAR(arma::accu(d), 1.0, 1e-15);
    // With all gammas at 0 the normalisation is 0 / 0, so each element is NaN while the seed stays
    // put. find_nan gives an unevaluated expression, which the uvec turns into something with a
    // length.
    rtest::eval("set.seed(51)");
    EXPECT_EQ(arma::uvec(arma::find_nan(randiric_(arma::zeros(3)))).n_elem, 3u);
    EXPECT_EQ(arma::uvec(arma::find_nan(rndiric_(arma::zeros(2)))).n_elem, 2u);
    EXPECT_TRUE(seed_as_after("set.seed(51)"));
}

TEST(MvVariates, ErrorsOfTheMatrixLibrary) {
    using le = std::logic_error;
    using re = std::runtime_error;
    const arma::mat rect(2, 3, arma::fill::ones);
    const arma::mat indef{{1.0, 2.0}, {2.0, 1.0}};
    const arma::vec m2{0.0, 0.0};
    // Symmetrising adds the transpose, so a 2 x 3 matrix fails there, before any factorisation.
    EXPECT_NE(thrown<le>([&] { rndmvn_(m2, rect); }).find("addition"), std::string::npos);
    EXPECT_NE(thrown<le>([&] { rndw_(3.0, rect); }).find("addition"), std::string::npos);
    EXPECT_ERROR(rndmvn1_(m2, indef), re, "chol(): decomposition failed");
    EXPECT_ERROR(rndmvt_(3.0, m2, indef), re, "chol(): decomposition failed");
    // The sum is (3, 2; 2, 3), which is positive definite and passes the factorisation. The
    // product then fails because the number of normals follows mu, which has three elements, and
    // not the matrix.
    EXPECT_NE(thrown<le>([&] {
                  rndmvn_(mu, indef + 2.0 * arma::eye(2, 2));
              }).find("matrix multiplication"),
              std::string::npos);
    EXPECT_NE(thrown<le>([&] { rndmvt1_(3.0, mu, arma::eye(2, 2)); }).find("number of rows"),
              std::string::npos);
    // The row covariance is not symmetrised here: a rectangular one gets as far as chol() instead
    // of failing in an addition.
    EXPECT_ERROR(rmatn_(rect, rect, arma::eye(3, 3), 2, 3), le, "chol(): given matrix must be square sized");
    EXPECT_NE(thrown<le>([&] {
                  rmatn_(arma::ones(3, 3), arma::eye(2, 2), arma::eye(3, 3), 2, 3);
              }).find("addition"),
              std::string::npos);
    EXPECT_ERROR(rndiw_(4.0, arma::zeros(2, 2)), re, "inv(): matrix is singular");
}
