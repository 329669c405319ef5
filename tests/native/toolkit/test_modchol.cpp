/*
 * Checks modchol_, which turns a square matrix A into an upper-triangular R where R'R equals A
 * plus a diagonal that is zero when A is positive definite. Expected factors come from R's chol or
 * are worked by hand; for indefinite input, E = R'R - A is examined instead. Test matrices are
 * built in an R session by rtest::eval and fetched by expression with rtest::mat, so the eval has
 * to run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "values.h"
#include "toolkit/toolkit.h"

namespace {
using kvtest::one;
}  // namespace

TEST(Modchol, PositiveDefiniteGivesRsChol) {
    // the pivots of a positive-definite matrix never need raising, so the
    // factor is the ordinary one; scales from 1e-3 to 1e4
    rtest::eval("set.seed(21); cases <- lapply(c(1, 2, 5, 9), function(n) {"
                "  Z <- matrix(rnorm(n * (n + 3)), n + 3) %*% diag(10^seq(-3, 4, length.out = n), n);"
                "  crossprod(Z) })");
    for (int c = 1; c <= 4; ++c) {
        const std::string A = "cases[[" + std::to_string(c) + "]]";
        EXPECT_CLOSE(modchol_(rtest::mat(A)), rtest::mat("chol(" + A + ")"), within::rel(1e-9));
    }
    // By hand: sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 - 1 * 1) = sqrt(2).
    EXPECT_CLOSE(modchol_(arma::mat{{4, 2}, {2, 3}}), (arma::mat{{2, 1}, {0, std::sqrt(2.0)}}),
                 within::abs(1e-15));
}

TEST(Modchol, WorkedCases) {
    struct Case {
        arma::mat A, R;
    };
    // A negative pivot is replaced by its size, not by a tiny value: -4 becomes 4, whose root is
    // 2.
    const Case cases[] = {
        {one(-4), one(2)},
        // sqrt(eps)
        {one(0), one(1.4901161193847656e-08)},
        // indefinite: d0 = max(1, (2 / 1)^2) = 4, then c11 = 0 is raised to 3 eps
        {arma::mat{{1, 2}, {2, 1}}, arma::mat{{2, 1}, {0, 2.5809568279517847e-08}}},
    };
    for (const Case& c : cases) {
        const arma::mat R = modchol_(c.A);
        // 1e-16 is below the relative spacing of neighbouring doubles, so this is far stricter
        // than the other tolerances here.
        EXPECT_CLOSE(R, c.R, within::rel(1e-16)) << R << c.R;
    }
    // R'R = A + diag(3, 3 eps)
    const arma::mat R = modchol_(arma::mat{{1, 2}, {2, 1}});
    // The first entry is 2 * 2 - 1 = 3. In the last, 1 + 3 eps is representable, so subtracting 1
    // leaves 3 eps without further rounding.
    const arma::mat E = R.t() * R - arma::mat{{1, 2}, {2, 1}};
    EXPECT_EQ(E(0, 1), 0.0);
    EXPECT_EQ(E(1, 0), 0.0);
    EXPECT_EQ(E(0, 0), 3.0);
    EXPECT_NEAR(E(1, 1), 3 * 2.220446049250313e-16, 1e-31);
}

TEST(Modchol, IndefiniteGetsNonNegativeDiagonalModification) {
    // Eigenvalues alternate in sign across five orders of magnitude; n = 3 gives 0.01, -3.16 and
    // 1000.
    rtest::eval("set.seed(5); ind <- lapply(c(3, 6, 10), function(n) {"
                "  Q <- qr.Q(qr(matrix(rnorm(n * n), n))); s <- 10^seq(-2, 3, length.out = n);"
                "  Q %*% diag(s * rep(c(1, -1), length.out = n)) %*% t(Q) })");
    for (int c = 1; c <= 3; ++c) {
        const arma::mat A = rtest::mat("ind[[" + std::to_string(c) + "]]");
        const arma::mat R = modchol_(A);
        ASSERT_TRUE(R.is_finite());
        EXPECT_TRUE(R.is_trimatu());
        EXPECT_TRUE(arma::all(R.diag() > 0));
        const arma::mat E = R.t() * R - A;
        // Roundoff in R'R grows with both A and the amount added, so the tolerances use the sum of
        // their largest entries.
        const double scale = arma::abs(A).max() + arma::abs(E).max();
        EXPECT_LT(arma::abs(E - arma::diagmat(E.diag())).max(), 1e-12 * scale) << E;
        EXPECT_TRUE(arma::all(E.diag() > -1e-12 * scale)) << E.diag();
        // the matrix was indefinite, so some pivot was raised
        EXPECT_GT(E.diag().max(), 1e-3);
    }
}

TEST(Modchol, FactorsTheLowerTriangle) {
    rtest::eval("set.seed(9); Z <- crossprod(matrix(rnorm(24), 6)); Zl <- Z; Zl[upper.tri(Zl)] <- Zl[upper.tri(Zl)] / 2");
    // the upper triangle enters only through the largest off-diagonal entry,
    // which the halved copy leaves as it is
    const arma::mat Zl = rtest::mat("Zl");
    // Both calls read the same lower triangle, so the factors must agree exactly, not just
    // closely.
    EXPECT_SAME(modchol_(Zl), modchol_(rtest::mat("Z")));
    EXPECT_CLOSE(modchol_(Zl), rtest::mat("chol(Z)"), within::rel(1e-10));
}

TEST(Modchol, ErrorsAndNaN) {
    EXPECT_ERROR(modchol_(arma::mat(2, 3, arma::fill::ones)), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 2x3 and 2x2");
    EXPECT_ERROR(modchol_(arma::mat()), std::logic_error, "max(): object has no elements");
    // The NaN sits only in the lower triangle, while its mirror entry is 1. It must reach R(0, 1)
    // and the next pivot rather than be raised away.
    const arma::mat R = modchol_(arma::mat{{4, 1, 0}, {NAN, 3, 1}, {0, 1, 2}});
    EXPECT_TRUE(std::isnan(R(0, 1)));
    EXPECT_TRUE(std::isnan(R(1, 1)));
}
