/*
 * Checks the toolkit's products, log determinants, inverses, least squares and in-place triangular
 * solves against the same computation in R. Inputs are simulated in R under a fixed seed or
 * written out, copied into Armadillo objects, and compared within a small tolerance, or exactly
 * where no rounding can enter or bitwise agreement is required. Failing inputs are tested by
 * exception type and usually by message, which also fixes the step at which a routine stops. Some
 * routines write through reference arguments, so their tests also look at what those hold after an
 * error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
// Shared by the tests of invpd_, matinverse_, fieldBinvfieldb0 and ols_, which all report a failed
// inverse with this same text.
const char* const not_pd = "inv_sympd(): matrix is singular or not positive definite";
}  // namespace

TEST(Linalg, ProductsAndQuadraticForms) {
    rtest::eval("set.seed(4); A <- matrix(rnorm(6), 2); B <- matrix(rnorm(12), 3);"
                "C <- matrix(rnorm(8), 4); S <- crossprod(matrix(rnorm(9), 3)) + diag(3);"
                "x <- rnorm(3); m <- rnorm(3)");
    const arma::mat A = rtest::mat("A"), B = rtest::mat("B"), C = rtest::mat("C"), S = rtest::mat("S");
    const arma::vec x = rtest::vec("x"), m = rtest::vec("m");
    EXPECT_CLOSE(mult_(A, B), rtest::mat("A %*% B"), 1e-12);
    EXPECT_CLOSE(mult_(A, B, C), rtest::mat("A %*% B %*% C"), 1e-12);
    EXPECT_NEAR(quadratic_(x, m, S), rtest::num("drop(t(x - m) %*% S %*% (x - m))"), 1e-12);
    // The difference is exactly zero, so the form is compared without a tolerance.
    EXPECT_EQ(quadratic_(x, x, S), 0.0);
    EXPECT_ERROR(quadratic_(x, arma::vec(2), S), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 3x1 and 2x1");
    // The 1 x 3 in the message is the transposed difference, so the product is formed from the
    // left and fails at S.
    EXPECT_ERROR(quadratic_(x, m, arma::mat(2, 2)), std::logic_error,
                 "matrix multiplication: incompatible matrix dimensions: 1x3 and 2x2");
    EXPECT_ERROR(mult_(A, C), std::logic_error,
                 "matrix multiplication: incompatible matrix dimensions: 2x3 and 4x2");
}

TEST(Linalg, LogDeterminants) {
    rtest::eval("set.seed(8); P <- crossprod(matrix(rnorm(16), 4)) + diag(4); N <- matrix(rnorm(9), 3)");
    const arma::mat P = rtest::mat("P"), N = rtest::mat("N");
    const double logdetP = rtest::num("determinant(P)$modulus");
    // lndet1_ expects the triangular Cholesky factor and lndet_ the matrix itself; both must give
    // the log determinant of P.
    EXPECT_NEAR(lndet1_(rtest::mat("chol(P)")), logdetP, 1e-12);
    EXPECT_NEAR(lndet_(P), logdetP, 1e-12);
    EXPECT_NEAR(lndet_(N), rtest::num("determinant(N)$modulus"), 1e-12);
    // Negating a 3 x 3 matrix flips the sign of its determinant, so equality here means that
    // lndet_ returns the log of the absolute value.
    EXPECT_NEAR(lndet_(-N), lndet_(N), 1e-12);
    EXPECT_DOUBLE_EQ(lndet_(arma::mat{{-2, 0}, {0, 1}}), std::log(2.0));
    // Twice the sum of the log diagonal: 2 (log 2 + log 3) = log 36. The 5 off the diagonal plays
    // no part, nor does the extra third row in the next case.
    EXPECT_DOUBLE_EQ(lndet1_(arma::mat{{2, 5}, {0, 3}}), std::log(36.0));
    EXPECT_DOUBLE_EQ(lndet1_(arma::mat{{2, 5}, {0, 3}, {7, 7}}), std::log(36.0));
    EXPECT_EQ(lndet1_(arma::mat()), 0.0);
    // A zero on the diagonal gives log 0, minus infinity, and a negative one gives NaN; neither
    // throws. An empty factor has an empty sum, 0.
    EXPECT_EQ(lndet1_(arma::mat{{0, 1}, {0, 1}}), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(lndet1_(arma::mat{{-1, 1}, {0, 1}})));
    EXPECT_TRUE(std::isnan(lndet_(arma::mat{{std::nan(""), 1}, {1, 1}})));
    EXPECT_ERROR(lndet_(arma::mat(2, 3)), std::logic_error,
                 "log_det(): given matrix must be square sized");
}

TEST(Linalg, InversesMatchR) {
    rtest::eval("set.seed(6); P <- crossprod(matrix(rnorm(20), 5)) + diag(4);"
                "Bw <- matrix(rnorm(8), 4); Cw <- crossprod(matrix(rnorm(4), 2)) + diag(2)");
    const arma::mat P = rtest::mat("P"), Bw = rtest::mat("Bw"), Cw = rtest::mat("Cw");
    EXPECT_CLOSE(invpd_(P), rtest::mat("chol2inv(chol(P))"), 1e-12);
    // Woodbury: the inverse of P + B C^-1 B' from the inverse of P
    EXPECT_CLOSE(matinverse_(invpd_(P), Bw, Cw), rtest::mat("solve(P + Bw %*% solve(Cw) %*% t(Bw))"), 1e-12);
    EXPECT_CLOSE(matinverse_(invpd_(P), Bw, Cw),
                 rtest::mat("Pi <- solve(P); T <- Pi %*% Bw; Pi - T %*% solve(Cw + t(Bw) %*% T) %*% t(T)"),
                 1e-12);
    // Symmetric but with eigenvalues 3 and -1, so it is invertible and still refused.
    EXPECT_ERROR(invpd_(arma::mat{{1, 2}, {2, 1}}), std::runtime_error, not_pd);
    EXPECT_ERROR(invpd_(arma::mat(2, 3)), std::logic_error,
                 "inv_sympd(): given matrix must be square sized");
    // The third argument is C itself, not its inverse, and is added to the 2 x 2 matrix B' P^-1 B,
    // so its size must equal the number of columns of B.
    EXPECT_ERROR(matinverse_(invpd_(P), Bw, arma::mat(3, 3)), std::logic_error,
                 "addition: incompatible matrix dimensions: 2x2 and 3x3");
    // P is positive definite, but the strongly negative C makes the inner sum C + B' P^-1 B fail
    // its own inverse.
    EXPECT_ERROR(matinverse_(invpd_(P), Bw, -Cw - 10 * arma::eye(2, 2)), std::runtime_error, not_pd);
}

TEST(Linalg, FieldOfPrecisionTimesMean) {
    arma::field<arma::mat> Bf(3, 3);
    arma::field<arma::vec> b0f(3, 3);
    // A single index runs down the columns, so k = 3 is element (0, 1). Every matrix has
    // determinant 1.75 + k and is therefore positive definite.
    for (arma::uword k = 0; k < 9; ++k) {
        Bf(k) = arma::mat{{2.0 + k, 0.5}, {0.5, 1.0}};
        b0f(k) = arma::vec{1.0, -1.0 * k};
    }
    arma::field<arma::vec> out = fieldBinvfieldb0(Bf, b0f);
    // The 3 x 3 inputs yield only their leading 2 x 2 corner, each element being the inverse of a
    // matrix times the vector at the same position.
    ASSERT_EQ(out.n_rows, 2u);
    ASSERT_EQ(out.n_cols, 2u);
    for (arma::uword j = 0; j < 2; ++j)
        for (arma::uword i = 0; i < 2; ++i) {
            rtest::assign("Bij", Rcpp::wrap(Bf(i, j)));
            rtest::assign("bij", Rcpp::wrap(b0f(i, j)));
            EXPECT_CLOSE(out(i, j), rtest::vec("solve(Bij) %*% bij"), 1e-12);
        }
    // Inputs smaller than that corner are out of bounds: this one lacks the second column, the
    // next lacks the second row.
    EXPECT_ERROR(fieldBinvfieldb0(arma::field<arma::mat>(Bf.subfield(0, 0, 1, 0)), b0f), std::out_of_range,
                 "field::operator(): index out of bounds");
    EXPECT_ERROR(fieldBinvfieldb0(Bf, arma::field<arma::vec>(b0f.subfield(0, 0, 0, 2))), std::out_of_range,
                 "field::operator(): index out of bounds");
    // The 1 x 1 matrix does not fit its two-element vector either, but the inverse is taken first,
    // so its error is the one seen.
    Bf(1, 0) = arma::mat(1, 1, arma::fill::value(-1.0));
    EXPECT_ERROR(fieldBinvfieldb0(Bf, b0f), std::runtime_error, not_pd);
}

TEST(Linalg, LeastSquaresMatchesLm) {
    rtest::eval("set.seed(12); X <- cbind(1, rnorm(20), runif(20)); y <- drop(X %*% c(1, -2, 0.5)) + rnorm(20);"
                "fit <- summary(lm(y ~ X - 1))");
    const arma::mat X = rtest::mat("X");
    const arma::vec y = rtest::vec("y");
    double s2 = -1;
    arma::vec se;
    const arma::vec b = ols_(y, X, s2, se);
    EXPECT_CLOSE(b, rtest::vec("coef(fit)[, 1]"), 1e-10);
    EXPECT_CLOSE(se, rtest::vec("coef(fit)[, 2]"), 1e-10);
    // The residual sum of squares is divided by n - k, here 20 - 3 = 17, as in lm.
    EXPECT_NEAR(s2, rtest::num("fit$sigma^2"), 1e-12);

    // n = k: the square solution and an infinite s2
    const arma::mat Q = {{2, 1}, {1, 3}};
    const arma::vec b2 = ols_(arma::vec{1, 2}, Q, s2, se);
    EXPECT_CLOSE(b2, rtest::vec("solve(matrix(c(2, 1, 1, 3), 2), c(1, 2))"), 1e-12);
    // With zero degrees of freedom a tiny rounding residual over 0 gives infinity and an exact
    // zero gives NaN, so both are accepted.
    EXPECT_TRUE(std::isinf(s2) || std::isnan(s2));

    // a failing inverse leaves se as it was, after s2 is written
    se = arma::vec{42};
    s2 = -1;
    EXPECT_ERROR(ols_(arma::vec{1, 2, 3}, arma::mat(3, 2, arma::fill::zeros), s2, se),
                 std::runtime_error, not_pd);
    EXPECT_NE(s2, -1.0);
    EXPECT_EQ(se.n_elem, 1u);
    EXPECT_EQ(se(0), 42.0);
    EXPECT_THROW(ols_(arma::vec{1, 2}, X, s2, se), std::logic_error);
}

// The in-place solves give the matrix library's triangular solve to the bit
// (the samplers' draws rely on it), read only their own triangle, agree with
// R's backsolve and refuse a right-hand side of another length.
TEST(Linalg, InPlaceTriangularSolves) {
    for (int k : {0, 1, 3, 40, 70}) {
        SCOPED_TRACE(k);
        // X has three times as many rows as columns, and the added identity keeps the
        // cross-product positive definite for chol; size 0 gets an explicit empty matrix.
        rtest::eval("set.seed(" + std::to_string(k + 2) + "); k <- " + std::to_string(k) +
                    "; X <- matrix(rnorm(3 * k * k), 3 * k) * 1e3;"
                    "U <- if (k > 0) chol(crossprod(X) + diag(k)) else matrix(0, 0, 0);"
                    "z <- rnorm(k)");
        const arma::mat U = rtest::mat("U");
        const arma::vec z = rtest::vec("z");
        // the other triangle filled with values a solve must not read
        arma::mat Ufull = U, L = U.t(), Lfull = L;
        for (arma::uword j = 0; j < U.n_cols; ++j)
            for (arma::uword i = j + 1; i < U.n_rows; ++i) {
                Ufull(i, j) = 7.0;
                Lfull(j, i) = -7.0;
            }
        // The solves overwrite their right-hand side with the solution, so each works on its own
        // copy and z stays available for the references.
        arma::vec x = z, y = z;
        kv::uppersolve(Ufull, x);
        kv::lowersolve(Lfull, y);
        EXPECT_SAME(x, arma::vec(arma::solve(arma::trimatu(U), z, arma::solve_opts::fast)));
        EXPECT_SAME(y, arma::vec(arma::solve(arma::trimatl(L), z, arma::solve_opts::fast)));
        if (k > 0) {
            EXPECT_CLOSE(x, rtest::vec("backsolve(U, z)"), 1e-12);
            EXPECT_CLOSE(y, rtest::vec("forwardsolve(t(U), z)"), 1e-12);
        }
    }
    arma::vec short2(2, arma::fill::ones);
    EXPECT_ERROR(kv::uppersolve(arma::eye(3, 3), short2), std::logic_error,
                 "solve(): number of rows in given objects must be the same");
    // The right-hand side matches the 2 columns of this matrix but not its 3 rows, and the row
    // count decides.
    EXPECT_ERROR(kv::lowersolve(arma::mat(3, 2, arma::fill::ones), short2), std::logic_error,
                 "solve(): number of rows in given objects must be the same");
}
