/*
 * Checks the basic generators, for uniforms, normals, integers, gamma, inverse gamma, chi-square
 * and beta, against R's own functions run from the same seed. Scalar, vector and matrix forms draw
 * from R's single generator state, so the calls on both sides must follow one order, and a single
 * extra or missing draw would shift the later values. Matrices fill column by column, as in R.
 * Empty shapes and invalid parameters are checked to return fixed results while leaving the state
 * untouched.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::inf;
using dtest::nan_;
using dtest::seed_as_after;

TEST(Variates, UniformAndNormalMatchR) {
    rtest::eval("set.seed(1)");
    // Every call up to z32 continues the same stream, so reordering these lines means reordering
    // the R replay below as well.
    const double u = rndu_();
    const arma::vec u5 = rndu_(5);
    const arma::mat u23 = rndu_(2, 3);
    const double z = rndn_();
    const double za = rnorma();
    const arma::vec z4 = rndn_(4);
    const arma::vec za2 = rnorma(2);
    const arma::mat z32 = rndn_(3, 2);
    rtest::eval(
        "set.seed(1); u <- runif(1); u5 <- runif(5); u23 <- matrix(runif(6), 2, 3);"
        "z <- rnorm(1); za <- rnorm(1); z4 <- rnorm(4); za2 <- rnorm(2);"
        "z32 <- matrix(rnorm(6), 3, 2)");
    EXPECT_EQ(u, rtest::num("u"));
    EXPECT_SAME(u5, rtest::vec("u5"));
    EXPECT_SAME(u23, rtest::mat("u23"));
    EXPECT_EQ(z, rtest::num("z"));
    EXPECT_EQ(za, rtest::num("za"));
    EXPECT_SAME(z4, rtest::vec("z4"));
    EXPECT_SAME(za2, rtest::vec("za2"));
    EXPECT_SAME(z32, rtest::mat("z32"));
}

TEST(Variates, MatrixFormsFillColumnByColumn) {
    rtest::eval("set.seed(3)");
    const arma::mat U = rndu_(2, 3);
    rtest::eval("set.seed(3)");
    const arma::vec u = rndu_(6);
    rtest::eval("set.seed(3)");
    const arma::mat Z = rndn_(2, 3);
    rtest::eval("set.seed(3)");
    const arma::vec z = rndn_(6);
    for (arma::uword j = 0; j < 3; ++j)
        for (arma::uword i = 0; i < 2; ++i) {
            // With two rows, element (i, j) is draw 2 * j + i: (1, 2) is draw 5, the last of the
            // six.
            EXPECT_EQ(U(i, j), u(2 * j + i));
            EXPECT_EQ(Z(i, j), z(2 * j + i));
        }
    // Both ends are excluded. The integer draws rely on this, since ceiling(n * u) would give 0
    // for u = 0.
    EXPECT_TRUE(arma::all(u > 0.0 && u < 1.0));
}

TEST(Variates, EmptyShapesDrawNothing) {
    rtest::eval("set.seed(8)");
    EXPECT_EQ(rndu_(0).n_elem, 0u);
    EXPECT_EQ(rndn_(0).n_elem, 0u);
    EXPECT_EQ(arma::size(rndu_(3, 0)), arma::size(3, 0));
    EXPECT_EQ(arma::size(rndu_(0, 2)), arma::size(0, 2));
    EXPECT_EQ(arma::size(rndn_(0, 2)), arma::size(0, 2));
    EXPECT_EQ(rndint1_(arma::vec{1, 2}, 0).n_elem, 0u);
    EXPECT_EQ(rndg_(0, 4, 2.0).n_elem, 0u);
    EXPECT_EQ(rndig_(0, 2.0, 1.0).n_elem, 0u);
    EXPECT_EQ(rndc_(0, 3.0).n_elem, 0u);
    EXPECT_EQ(rndb_(0, 2.0, 3.0).n_elem, 0u);
    // With a matrix of shapes, the result takes its dimensions from the argument, even when that
    // has no columns.
    EXPECT_EQ(arma::size(rndg_(arma::mat(2, 0))), arma::size(2, 0));
    EXPECT_TRUE(seed_as_after("set.seed(8)"));
}

TEST(Variates, IntervalsAndIntegersFromUniforms) {
    rtest::eval("set.seed(2)");
    // The width is 4.0 - (-1.5) = 5.5, the factor in the replay.
    const arma::mat a = rndu1_(2, 3, -1.5, 4.0);
    // An interval of zero width gives a constant but still uses one uniform per element. The bare
    // runif(4) in the replay stands for these, and without it k and all that follows would not
    // match.
    const arma::mat flat = rndu1_(2, 2, 3.0, 3.0);
    const int k = rndint_(7);
    // The first argument is the upper limit and the second the count: four integers from 1 to 5.
    const arma::vec ks = rndint_(5, 4);
    // A uniform of 0.5 gives ceiling(1.5) = 2 and picks 20, counting positions from 1.
    const arma::vec picks = rndint1_(arma::vec{10, 20, 30}, 5);
    rtest::eval(
        "set.seed(2); a <- matrix(runif(6) * 5.5 + -1.5, 2, 3); runif(4);"
        "k <- ceiling(7 * runif(1)); ks <- ceiling(5 * runif(4));"
        "picks <- c(10, 20, 30)[ceiling(3 * runif(5))]");
    EXPECT_SAME(a, rtest::mat("a"));
    EXPECT_SAME(flat, arma::mat(2, 2, arma::fill::value(3.0)));
    EXPECT_EQ(k, rtest::num("k"));
    EXPECT_SAME(ks, rtest::vec("ks"));
    EXPECT_TRUE(arma::all(ks >= 1 && ks <= 5));
    EXPECT_SAME(picks, rtest::vec("picks"));
    EXPECT_EQ(rndint_(1), 1);
    // With a limit of 0 the formula gives ceiling(0 * u) = 0, so the result lies outside the usual
    // range from 1 and no error is raised.
    EXPECT_EQ(rndint_(0), 0);
}

TEST(Variates, PickFromEmptyThrowsAfterItsDraws) {
    rtest::eval("set.seed(4)");
    // The uniforms for both picks are taken before the first element is looked up, so the
    // generator has moved by two when the exception arrives.
    EXPECT_ERROR(rndint1_(arma::vec(), 2), std::out_of_range, "Mat::operator(): index out of bounds");
    EXPECT_TRUE(seed_as_after("set.seed(4); runif(2)"));
}

TEST(Variates, GammaFamilyMatchesR) {
    rtest::eval("set.seed(21)");
    // A braced list is evaluated from left to right, which makes the order of these draws certain;
    // the arguments of an ordinary function call would not give that guarantee. The second gamma
    // parameter is a rate and divides the draw, while for rndig_ it is the numerator: rndig_(3.0,
    // 2.0) is 2 / rgamma(1, 3).
    arma::vec got{rndg_(0.4), rndg_(2.5),   rndg_(2.5, 4.0), rndig_(3.0, 2.0),
                  rndc_(5.0), rchisqs(0.7), rndb_(2.0, 3.5), rndb_(0.5, 3)};
    // A vector argument gives one draw per element with that element as its shape, whereas the
    // forms with a count repeat one shape.
    const arma::vec gv = rndg_(arma::vec{0.3, 2.0, 7.0});
    const arma::vec igv = rndig_(3, 4.0, 1.5);
    const arma::vec cv = rndc_(4, 2.5);
    const arma::vec ca = rchisqa(2, 1.0);
    const arma::vec cper = rndc_(arma::vec{1.0, 4.0});
    const arma::vec bv = rndb_(3, 1.5, 2.5);
    // The integer second parameter must give the same values as a double would.
    const arma::vec bvi = rndb_(2, 1.5, 2);
    rtest::eval(
        "set.seed(21); got <- c(rgamma(1, 0.4), rgamma(1, 2.5), rgamma(1, 2.5) / 4,"
        "2 / rgamma(1, 3), rchisq(1, 5), rchisq(1, 0.7), rbeta(1, 2, 3.5), rbeta(1, 0.5, 3));"
        "gv <- c(rgamma(1, 0.3), rgamma(1, 2), rgamma(1, 7)); igv <- 1.5 / rgamma(3, 4);"
        "cv <- rchisq(4, 2.5); ca <- rchisq(2, 1); cper <- c(rchisq(1, 1), rchisq(1, 4));"
        "bv <- rbeta(3, 1.5, 2.5); bvi <- rbeta(2, 1.5, 2)");
    EXPECT_SAME(got, rtest::vec("got"));
    EXPECT_SAME(gv, rtest::vec("gv"));
    EXPECT_SAME(igv, rtest::vec("igv"));
    EXPECT_SAME(cv, rtest::vec("cv"));
    EXPECT_SAME(ca, rtest::vec("ca"));
    EXPECT_SAME(cper, rtest::vec("cper"));
    EXPECT_SAME(bv, rtest::vec("bv"));
    EXPECT_SAME(bvi, rtest::vec("bvi"));
    // R's own rate form multiplies by 1/rate
    rtest::eval("set.seed(21)");
    const double g = rndg_(2.5, 4.0);
    EXPECT_NEAR(g, rtest::num("set.seed(21); rgamma(1, 2.5, rate = 4)"), 1e-15);
}

TEST(Variates, GammaFamilyMatrixForms) {
    const double a = 1.7, b = 2.5;
    // Seeding before each call gives G, Gp, Gr and IG the same six underlying gamma draws, so one
    // R matrix serves for all four: Gr is that matrix divided by b and IG is b divided by it.
    rtest::eval("set.seed(9)");
    const arma::mat G = rndg_(2, 3, a);
    rtest::eval("set.seed(9)");
    const arma::mat Gp = rndg_(arma::mat(2, 3, arma::fill::value(a)));
    rtest::eval("set.seed(9)");
    const arma::mat Gr = rndg_(2, 3, a, b);
    rtest::eval("set.seed(9)");
    const arma::mat IG = rndig_(2, 3, a, b);
    rtest::eval("set.seed(9)");
    const arma::mat C = rndc_(2, 2, 3.0);
    rtest::eval("set.seed(9)");
    // Read down the columns, the degrees of freedom are 1, 2, 3 and 4, the order in which the
    // replay draws them.
    const arma::mat Cp = rndc_(arma::mat{{1.0, 3.0}, {2.0, 4.0}});
    rtest::eval("set.seed(9)");
    const arma::mat B = rndb_(3, 2, 0.8, 1.2);
    const arma::mat want = rtest::mat("set.seed(9); matrix(rgamma(6, 1.7), 2, 3)");
    EXPECT_SAME(G, want);
    EXPECT_SAME(Gp, want);
    EXPECT_SAME(Gr, want / b);
    EXPECT_SAME(IG, b / want);
    EXPECT_SAME(C, rtest::mat("set.seed(9); matrix(rchisq(4, 3), 2, 2)"));
    EXPECT_SAME(Cp,
                rtest::mat("set.seed(9); matrix(c(rchisq(1, 1), rchisq(1, 2),"
                           "rchisq(1, 3), rchisq(1, 4)), 2, 2)"));
    EXPECT_SAME(B, rtest::mat("set.seed(9); matrix(rbeta(6, 0.8, 1.2), 3, 2)"));
    // Only the dimensions are checked here: a single long column has to stay a matrix of 20000
    // rows.
    EXPECT_EQ(arma::size(rndig_(20000, 1, 3.0, 2.0)), arma::size(20000, 1));
}

TEST(Variates, EdgeRulesTakeNoDraw) {
    struct Case {
        const char* what;
        double got, want;
    };
    rtest::eval("set.seed(6)");
    // The calls run while the array is being built, before the seed is compared. A shape of 0 acts
    // as a gamma value of exactly 0, and the second parameter is then applied to it: 0 / 0 is NaN
    // for a zero rate, and for rndig_ 1 / 0 is inf and 0 / 0 is NaN.
    const Case cases[] = {
        {"rndg_(0)", rndg_(0.0), 0.0},
        {"rndg_(-1)", rndg_(-1.0), nan_},
        {"rndg_(NaN)", rndg_(nan_), nan_},
        {"rndg_(Inf)", rndg_(inf), nan_},
        {"rndg_(0, 0)", rndg_(0.0, 0.0), nan_},
        {"rndig_(0, 1)", rndig_(0.0, 1.0), inf},
        {"rndig_(0, 0)", rndig_(0.0, 0.0), nan_},
        {"rndig_(-1, 1)", rndig_(-1.0, 1.0), nan_},
        {"rndc_(-1)", rndc_(-1.0), nan_},
        {"rndc_(NaN)", rndc_(nan_), nan_},
        {"rndc_(Inf)", rndc_(inf), nan_},
        {"rndc_(0)", rndc_(0.0), 0.0},
    };
    const arma::vec cvec = rndc_(3, -2.0);
    const arma::mat gmat = rndg_(2, 2, 0.0);
    const arma::vec igvec = rndig_(2, nan_, 1.0);
    EXPECT_TRUE(seed_as_after("set.seed(6)"));
    // NaN is not equal to itself, so these rows need the comparison that lets NaN match NaN.
    for (const Case& c : cases) EXPECT_IDENTICAL(arma::vec{c.got}, arma::vec{c.want}) << c.what;
    EXPECT_IDENTICAL(cvec, arma::vec(3, arma::fill::value(nan_)));
    EXPECT_SAME(gmat, arma::mat(2, 2, arma::fill::zeros));
    EXPECT_IDENTICAL(igvec, arma::vec(2, arma::fill::value(nan_)));

    // per-element shapes: only the valid one draws
    rtest::eval("set.seed(6)");
    // Zero, negative and NaN shapes are settled without a draw, so the chi-square below takes up
    // the stream right after the single gamma draw for shape 2.
    const arma::vec g = rndg_(arma::vec{2.0, 0.0, -1.0, nan_});
    const arma::vec c = rndc_(arma::vec{-1.0, 2.0, inf});
    const arma::vec want =
        rtest::vec("set.seed(6); c(rgamma(1, 2), 0, NaN, NaN, NaN, rchisq(1, 2), NaN)");
    EXPECT_IDENTICAL(arma::join_cols(g, c), want);
    // A positive draw divided by a zero rate is inf, unlike the shape 0 case in the table, which
    // gives NaN.
    EXPECT_EQ(rndg_(2.0, 0.0), inf);
}
