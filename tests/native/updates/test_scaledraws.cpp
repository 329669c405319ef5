/*
 * Checks the draws of variances, precisions, smoothing precisions and observation weights by
 * repeating their gamma and chi-square draws in R from the same seed. Inputs go to R under fixed
 * names, the native function runs after a reseed, and the R expression then rebuilds its result
 * from the same random numbers. Checks of the seed state show how much of the stream a call used,
 * also when it fails. The error cases pin which operation stops a call with inconsistent sizes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "close.h"
#include "expect_error.h"
#include "fixtures.h"
#include "updates/updates.h"

using utest::inf;
using rtest::put;
using utest::seed_as_after;

TEST(ScaleDraws, VarianceAndPrecisionReplayOneGammaInR) {
    struct Case {
        arma::vec e;
        int n;
        double nu0, d0;
    };
    // In the first case the squares sum to 0.09 + 1.44 + 6.25 + 0.49 = 8.27, so d1 = 8.27 + 1.5 =
    // 9.77, nu1 = 4 + 3 = 7 and the gamma shape is 3.5.
    const Case cases[] = {
        {{0.3, -1.2, 2.5, 0.7}, 4, 3.0, 1.5},
        {{0.3, -1.2, 2.5}, 10, 0.5, 0.2},  // n is used as given
        {arma::vec(), 2, 4.0, 2.0},        // no residuals: d1 = d0
        {{1.0, 2.0}, 0, 0.0, 1.0},         // shape 0: G = 0, nothing drawn
    };
    for (const Case& c : cases) {
        put("e", c.e);
        put("n", c.n);
        put("nu0", c.nu0);
        put("d0", c.d0);
        double nu1 = -1, d1 = -1, nu1t = -1, d1t = -1, nu1u = -1;
        rtest::eval("set.seed(31)");
        const double s2 = s2reggen_(c.e, c.n, c.nu0, c.d0, nu1, d1);
        // Both functions must see the same gamma draw g, since one returns (d1 / 2) / g and the
        // other g / (d1 / 2).
        rtest::eval("set.seed(31)");
        const double tau2 = tau2reggen_(c.e, c.n, c.nu0, c.d0, nu1t, d1t);
        // the same draw from the sum of squares alone
        double nu1s = -1, d1s = -1;
        rtest::eval("set.seed(31)");
        EXPECT_EQ(kv::s2gensse(arma::dot(c.e, c.e), c.n, c.nu0, c.d0, nu1s, d1s), s2);
        EXPECT_EQ(nu1s, nu1);
        EXPECT_EQ(d1s, d1);
        // No reseed comes before this call: it only updates the two parameters, and the next check
        // would fail if it drew anything.
        const double d1u = s2regupdate_(c.e, c.n, c.nu0, c.d0, nu1u);
        // This also leaves g in R, which the comparison of s2 and tau2 below reads.
        EXPECT_TRUE(seed_as_after("set.seed(31); g <- rgamma(1, (n + nu0) / 2)"));
        EXPECT_EQ(nu1, c.n + c.nu0);
        EXPECT_NEAR(d1, rtest::num("sum(e^2) + d0"), 1e-15 * d1);
        if (c.e.is_empty()) EXPECT_EQ(d1, c.d0);
        EXPECT_EQ(nu1t, nu1);
        EXPECT_EQ(d1t, d1);
        EXPECT_EQ(nu1u, nu1);
        EXPECT_EQ(d1u, d1);
        EXPECT_CLOSE((arma::vec{s2, tau2}),
                     rtest::vec("c((sum(e^2) + d0) / 2 / g, g / ((sum(e^2) + d0) / 2))"),
                     within::ofwant(1e-14));
        // With shape 0 the draw is 0, so s2 is infinite and tau2 is 0, and their product would be
        // NaN.
        if (c.n + c.nu0 > 0) EXPECT_NEAR(s2 * tau2, 1.0, 1e-14);
    }
    double nu1, d1;
    EXPECT_EQ(s2reggen_(arma::vec{1.0}, 0, 0.0, 1.0, nu1, d1), inf);
}

namespace {

// Three blocks of sizes 2, 3 and 1 and one trailing coefficient that no
// block reads.
struct Blocks {
    // The last value is far from the others, so reading it by mistake would show in the results.
    arma::vec beta{0.4, -0.8, 1.3, 0.1, -0.5, 2.0, 99.0};
    arma::field<arma::vec> b0{arma::vec{0.1, -0.2}, arma::vec{1.0, 0.3, -0.4}, arma::vec{1.5}};
    // Upper triangular factors: the quadratic form of a block is the squared length of L (beta -
    // b0).
    arma::field<arma::mat> L{arma::mat{{1.5, 0.3}, {0.0, 0.8}},
                             arma::mat{{2.0, -0.4, 0.1}, {0.0, 1.1, 0.5}, {0.0, 0.0, 0.7}},
                             arma::mat(1, 1, arma::fill::value(0.9))};
    arma::Col<int> sizes{2, 3, 1};
    arma::vec nu0{1.0, 2.5, 4.0}, d0{0.5, 1.2, 3.0}, c{1.0, 2.0, 0.25};

    void to_r() const {
        put("beta", beta);
        put("nu0", nu0);
        put("d0", d0);
        put("cc", c);
        rtest::eval("b0 <- list(); L <- list()");
        // The list elements go through temporaries, and the index is shifted because R counts from
        // 1.
        for (int j = 0; j < 3; ++j) {
            put("tmpb", b0(j));
            put("tmpL", L(j));
            rtest::eval("b0[[" + std::to_string(j + 1) + "]] <- tmpb; L[[" + std::to_string(j + 1) +
                        "]] <- tmpL");
        }
    }
};

}  // namespace

TEST(ScaleDraws, SmoothingPrecisionsReplayInBlockOrder) {
    const Blocks b;
    b.to_r();
    arma::vec nu1(3), d1(3), lam(3);
    rtest::eval("set.seed(7)");
    const arma::vec lamst =
        lamstgen_(b.beta, b.b0, b.L, b.sizes, b.nu0, b.d0, 3, b.c, nu1, d1, lam);
    // The offsets r are 0, 2, 5, 6, so block 2 reads coefficients 3 to 5. For block 1 the
    // difference is (0.3, -0.6), L times it is (0.27, -0.48), and d1 = 0.5 + 0.0729 + 0.2304 =
    // 0.8033.
    rtest::eval(
        "set.seed(7); sz <- c(2, 3, 1); r <- c(0, cumsum(sz));"
        "d1 <- lamst <- numeric(3);"
        "for (j in 1:3) { u <- L[[j]] %*% (beta[(r[j] + 1):r[j + 1]] - b0[[j]]) / sqrt(cc[j]);"
        "  d1[j] <- d0[j] + sum(u^2); lamst[j] <- rgamma(1, (sz[j] + nu0[j]) / 2) / (d1[j] / 2) }");
    EXPECT_CLOSE(lamst, rtest::vec("lamst"), within::ofwant(1e-13));
    // The third block has c = 0.25, so its lam is four times its lamst.
    EXPECT_CLOSE(lam, rtest::vec("lamst / cc"), within::ofwant(1e-13));
    EXPECT_CLOSE(d1, rtest::vec("d1"), within::ofwant(1e-13));
    EXPECT_SAME(nu1, (arma::vec{3.0, 5.5, 5.0}));

    // at the prior means the quadratic form is exactly 0; with c = 1 lam is
    // the draw itself; only the first K blocks are read and written
    arma::vec at_mean = b.beta;
    at_mean.head(5) = arma::join_cols(b.b0(0), b.b0(1));
    // One element longer than the number of blocks and filled with -1, so that a write past the
    // first two shows.
    arma::vec nu2(4, arma::fill::value(-1)), d2(4, arma::fill::value(-1)),
        lam2(4, arma::fill::value(-1));
    rtest::eval("set.seed(8)");
    const arma::vec two =
        lamstgen_(at_mean, b.b0, b.L, b.sizes, b.nu0, b.d0, 2, arma::vec{1.0, 1.0}, nu2, d2, lam2);
    EXPECT_TRUE(seed_as_after("set.seed(8); rgamma(2, 1)"));
    EXPECT_SAME(d2, (arma::vec{0.5, 1.2, -1, -1}));
    EXPECT_SAME(lam2.head(2), two);
    EXPECT_EQ(lam2(2), -1.0);

    // With no blocks the result is empty and the stream is not touched.
    rtest::eval("set.seed(9)");
    EXPECT_EQ(lamstgen_(b.beta, b.b0, b.L, b.sizes, b.nu0, b.d0, 0, b.c, nu1, d1, lam).n_elem, 0u);
    EXPECT_TRUE(seed_as_after("set.seed(9)"));
}

TEST(ScaleDraws, SmoothingPrecisionErrors) {
    const Blocks b;
    arma::vec nu1(3), d1(3), lam(3), short1(2);
    const char* rows = "Col::rows(): indices out of bounds or incorrectly used";
    // A block of size 0 after two coefficients asks for rows 2 to 1, which is refused as a range.
    EXPECT_ERROR(
        lamstgen_(b.beta, b.b0, b.L, arma::Col<int>{2, 0, 1}, b.nu0, b.d0, 3, b.c, nu1, d1, lam),
        std::out_of_range, rows);
    // The third block needs the coefficient at index 5, but five coefficients end at index 4.
    EXPECT_ERROR(lamstgen_(b.beta.head(5), b.b0, b.L, b.sizes, b.nu0, b.d0, 3, b.c, nu1, d1, lam),
                 std::out_of_range, rows);
    EXPECT_ERROR(
        lamstgen_(b.beta, b.b0, b.L, arma::Col<int>{3, 3, 1}, b.nu0, b.d0, 3, b.c, nu1, d1, lam),
        std::logic_error, "subtraction: incompatible matrix dimensions: 3x1 and 2x1");
    arma::field<arma::mat> badL = b.L;
    badL(1) = arma::mat(3, 2, arma::fill::ones);
    EXPECT_ERROR(lamstgen_(b.beta, b.b0, badL, b.sizes, b.nu0, b.d0, 3, b.c, nu1, d1, lam),
                 std::logic_error,
                 "matrix multiplication: incompatible matrix dimensions: 3x2 and 3x1");
    // A fourth block has no entry in the vectors of three; the next call fails the same way on an
    // output that is too short, as the outputs are not resized.
    EXPECT_ERROR(lamstgen_(b.beta, b.b0, b.L, b.sizes, b.nu0, b.d0, 4, b.c, nu1, d1, lam),
                 std::out_of_range, "Mat::operator(): index out of bounds");
    EXPECT_ERROR(lamstgen_(b.beta, b.b0, b.L, b.sizes, b.nu0, b.d0, 3, b.c, nu1, short1, lam),
                 std::out_of_range, "Mat::operator(): index out of bounds");
    arma::field<arma::vec> b0short(2);
    b0short(0) = b.b0(0);
    b0short(1) = b.b0(1);
    EXPECT_ERROR(lamstgen_(b.beta, b0short, b.L, b.sizes, b.nu0, b.d0, 3, b.c, nu1, d1, lam),
                 std::out_of_range, "field::operator(): index out of bounds");
}

TEST(ScaleDraws, StudentWeightsReplayChiSquaresInR) {
    const arma::vec y{1.2, -0.4, 3.1, 0.0, 2.2};
    const arma::mat X{{1, 0.5}, {1, -1.0}, {1, 2.0}, {1, 0.1}, {1, 1.4}};
    const arma::vec beta{0.3, 0.9};
    put("y", y);
    put("X", X);
    put("beta", beta);
    rtest::eval("set.seed(17)");
    // The first residual is 1.2 - 0.75 = 0.45, so its chi-square on 4.5 + 1 degrees of freedom is
    // divided by 0.2025 / 0.8 + 4.5 = 4.753125 before the root is taken.
    const arma::vec w = lamreggen_(y, 5, X, beta, 0.8, 4.5);
    EXPECT_CLOSE(w,
                 rtest::vec("set.seed(17); q <- (y - X %*% beta)^2 / 0.8 + 4.5;"
                            "sqrt(rchisq(5, 5.5) / q)"),
                 within::ofwant(1e-14));
    EXPECT_TRUE(arma::all(w >= 0.0));
    // the same weights from the residuals
    rtest::eval("set.seed(17)");
    EXPECT_SAME(kv::lamresgen(y - X * beta, 5, 0.8, 4.5), w);

    EXPECT_ERROR(lamreggen_(y.head(4), 4, X, beta, 0.8, 4.5), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 4x1 and 5x1");
    rtest::eval("set.seed(18)");
    EXPECT_ERROR(lamreggen_(y, 4, X, beta, 0.8, 4.5), std::logic_error,
                 "element-wise division: incompatible matrix dimensions: 4x1 and 5x1");
    // The four chi-squares are drawn before the division finds five residuals, so this failure
    // does advance the stream.
    EXPECT_TRUE(seed_as_after("set.seed(18); rchisq(4, 5.5)"));
}

TEST(ScaleDraws, SystemWeightsReplayChiSquaresInR) {
    // four observations of two equations, observation by observation
    const arma::vec y{0.5, 1.0, -0.2, 0.4, 2.0, 1.5, 0.0, -1.0};
    const arma::vec mu{0.1, 0.8, 0.3, 0.2, 1.0, 1.1, -0.5, 0.0};
    const arma::mat Om{{2.0, 0.5}, {0.5, 1.0}};
    put("y", y);
    put("mu", mu);
    put("Om", Om);
    rtest::eval("set.seed(19)");
    // The first pair of residuals is (0.4, 0.2), with quadratic form 0.4 * 0.9 + 0.2 * 0.4 = 0.44,
    // so the divisor is 3.44; the degrees of freedom are 3 plus the two equations.
    const arma::vec w = lamsuregen_(y, 4, 2, mu, Om, 3.0);
    EXPECT_CLOSE(w,
                 rtest::vec("set.seed(19); E <- matrix(y - mu, 2);"
                            "q <- colSums(E * (Om %*% E)) + 3; sqrt(rchisq(4, 5) / q)"),
                 within::ofwant(1e-14));

    rtest::eval("set.seed(20)");
    EXPECT_ERROR(lamsuregen_(y, 5, 2, mu, Om, 3.0), std::logic_error,
                 "addition: incompatible matrix dimensions: 4x1 and 5x1");
    EXPECT_ERROR(lamsuregen_(y, 4, 2, mu, arma::mat(3, 3, arma::fill::eye), 3.0), std::logic_error,
                 "matrix multiplication: incompatible matrix dimensions: 3x3 and 2x4");
    // Both failures come before the chi-squares, unlike the wrong count in the single-equation
    // test.
    EXPECT_TRUE(seed_as_after("set.seed(20)"));
}
