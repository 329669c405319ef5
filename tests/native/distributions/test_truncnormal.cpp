/*
 * Compares truncated normal draws made in C++ with the same draws rebuilt in R from the same seed.
 * rndnna_ takes an upper bound only and rndnab_ takes two bounds; both turn one uniform per
 * element into a value by inverting the normal distribution function. R's generator is state
 * shared by the two sides, so a replay works only if it seeds alike and consumes uniforms in the
 * same order. Far tails are checked by probability share instead of by value, and rejected input
 * must leave the generator where it was.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"
#include "output.h"

using dtest::inf;
using dtest::nan_;
using dtest::seed_as_after;

namespace {

// Output of f on standard output.
template <class F>
std::string printed(F f) {
    std::string out;
    quietly(f, &out);
    return out;
}

}  // namespace

// The second argument is a variance: for {2.0, 0.25, 2.5, 4.0} the standard deviation is 0.5 and
// the standardized bounds are 1 and 4. An infinite bound needs no special case in the replay,
// since pnorm gives exactly 0 or 1 there.
TEST(TruncNormal, InversionReplaysInR) {
    struct Case {
        double mu, v, a, b;
    } cases[] = {{0.0, 1.0, -0.5, 1.0}, {2.0, 0.25, 2.5, 4.0}, {-1.0, 9.0, -30.0, -2.0},
                 {1.0, 2.0, -inf, 0.0}, {0.0, 1.0, -inf, inf}, {3.0, 1.0, 4.0, inf}};
    for (const Case& c : cases) {
        rtest::assign("c", Rcpp::wrap(arma::vec{c.mu, c.v, c.a, c.b}));
        rtest::eval("set.seed(90)");
        // above must come before inside, because the R code gives the first uniform to above and
        // the second to inside.
        const double above = rndnna_(c.mu, c.v, c.b);
        const double inside = rndnab_(c.mu, c.v, c.a, c.b);
        rtest::eval(
            "set.seed(90); mu <- c[1]; sd <- sqrt(c[2]); a <- c[3]; b <- c[4];"
            "above <- mu + sd * qnorm(runif(1) * pnorm((b - mu) / sd));"
            "pa <- pnorm((a - mu) / sd); pb <- pnorm((b - mu) / sd);"
            "inside <- mu + sd * qnorm(pa + runif(1) * (pb - pa))");
        // Equality is exact, so the C++ code has to do the same floating-point operations as the R
        // expression; an algebraically equal rearrangement could fail here.
        EXPECT_EQ(above, rtest::num("above")) << c.mu << " " << c.b;
        EXPECT_EQ(inside, rtest::num("inside")) << c.a << " " << c.b;
        EXPECT_LE(above, c.b);
        EXPECT_TRUE(inside >= c.a && inside <= c.b);
    }
    // With zero variance the mean itself comes back, here 0.7, which lies within the bounds.
    EXPECT_EQ(rndnab_(0.7, 0.0, 0.0, 1.0), 0.7);
}

TEST(TruncNormal, MatrixFormsDrawElementsInColumnOrder) {
    const arma::mat M{{0.0, 1.0}, {-2.0, 0.5}}, V{{1.0, 0.5}, {2.0, 4.0}},
        B{{0.3, 2.0}, {-1.0, 0.0}};
    arma::mat want_b(2, 2), want_c(2, 2), want_s(2, 2), want_ab(2, 2);
    rtest::eval("set.seed(91)");
    // The single index runs down the columns, so M(1) is -2.0 and not 1.0. These scalar calls fix
    // the order in which the matrix forms have to use up the stream.
    for (arma::uword i = 0; i < 4; ++i) want_b(i) = rndnna_(M(i), V(i), B(i));
    for (arma::uword i = 0; i < 4; ++i) want_c(i) = rndnna_(M(i), V(i), 0.2);
    for (arma::uword i = 0; i < 4; ++i) want_s(i) = rndnna_(M(i), 3.0, 0.2);
    for (arma::uword i = 0; i < 4; ++i) want_ab(i) = rndnab_(M(i), V(i), -1.0, 0.8);
    rtest::eval("set.seed(91)");
    // These four calls must stay in the order of the loops above, because they share one seed and
    // each continues where the one before stopped.
    EXPECT_SAME(rndnna_(M, V, B), want_b);
    EXPECT_SAME(rndnna_(M, V, 0.2), want_c);
    EXPECT_SAME(rndnna_(M, 3.0, 0.2), want_s);
    EXPECT_SAME(rndnab_(M, V, -1.0, 0.8), want_ab);
    // Four calls of four elements take one uniform per element, 16 in all.
    EXPECT_TRUE(seed_as_after("set.seed(91); runif(16)"));
}

TEST(TruncNormal, FarTailsStayInsideTheRegion) {
    // The quantile of each uniform, checked through upper-tail log
    // probabilities: (Q(a) - Q(x)) / (Q(a) - Q(b)) = u with Q = 1 - Phi.
    rtest::eval(
        "share <- function(x, a, b) { la <- pnorm(a, lower.tail = FALSE, log.p = TRUE);"
        "  -expm1(pnorm(x, lower.tail = FALSE, log.p = TRUE) - la) /"
        "  -expm1(pnorm(b, lower.tail = FALSE, log.p = TRUE) - la) }");
    struct Case {
        double a, b;
    } cases[] = {{40.0, 41.0}, {8.0, 9.0}, {6.0, inf}, {5.5, 5.6}};
    for (const Case& c : cases) {
        rtest::eval("set.seed(92)");
        arma::vec x(50);
        // One uniform per draw keeps x(i) paired with the i-th value of runif(50) below.
        for (double& xi : x) xi = rndnab_(0.0, 1.0, c.a, c.b);
        rtest::assign("x", Rcpp::wrap(x));
        rtest::assign("ab", Rcpp::wrap(arma::vec{c.a, c.b}));
        EXPECT_TRUE(arma::all(x >= c.a && x <= c.b)) << c.a;
        EXPECT_CLOSE(rtest::vec("share(x, ab[1], ab[2])"), rtest::vec("set.seed(92); runif(50)"),
                     within::ofwant(1e-11))
            << c.a;
    }
    // below the mean the same check by symmetry gives 1 - u; a bound 40
    // standard deviations below the mean has Phi = 0 in double precision
    rtest::eval("set.seed(93)");
    const double lo = rndnab_(0.0, 1.0, -41.0, -40.0);
    // The variance 4 gives a standard deviation of 2, so the bound standardizes to (-79 - 1) / 2 =
    // -40.
    const double up = rndnna_(1.0, 4.0, -79.0);
    rtest::assign("lo", Rcpp::wrap(lo));
    rtest::assign("up", Rcpp::wrap(up));
    rtest::eval("set.seed(93); u <- runif(2)");
    EXPECT_TRUE(lo >= -41.0 && lo <= -40.0);
    EXPECT_NEAR(rtest::num("share(-lo, 40, 41)"), rtest::num("1 - u[1]"), 1e-11);
    EXPECT_TRUE(std::isfinite(up) && up <= -79.0);
    // With no lower bound, u is Phi(x) / Phi(bound), taken here as a difference of logarithms
    // because both probabilities underflow.
    EXPECT_NEAR(rtest::num("exp(pnorm((up - 1) / 2, log.p = TRUE) - pnorm(-40, log.p = TRUE))"),
                rtest::num("u[2]"), 1e-11);
}

TEST(TruncNormal, EmptyIntervalPrintsAndDrawsNothing) {
    const arma::mat M{{0.0, 1.0}, {2.0, 3.0}};
    rtest::eval("set.seed(94)");
    double x = 0.0;
    // Equal bounds count as empty, and so does a NaN bound below, since a < b is false for both.
    EXPECT_EQ(printed([&] { x = rndnab_(0.0, 1.0, 1.0, 1.0); }), "a is not smaller than b\n");
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(printed([&] { x = rndnab_(0.0, 1.0, 0.0, nan_); }), "a is not smaller than b\n");
    EXPECT_TRUE(std::isnan(x));
    arma::mat X;
    // The matrix form prints the message once, not once per element, and still returns the shape
    // of M filled with NaN.
    EXPECT_EQ(printed([&] { X = rndnab_(M, arma::mat(2, 2, arma::fill::ones), 2.0, 1.0); }),
              "a is not smaller than b\n");
    EXPECT_EQ(arma::size(X), arma::size(M));
    EXPECT_TRUE(X.has_nan() && arma::uvec(arma::find_nan(X)).n_elem == 4);
    EXPECT_TRUE(seed_as_after("set.seed(94)"));
}

TEST(TruncNormal, ShapeErrorsBeforeAnyDraw) {
    const arma::mat M(2, 2, arma::fill::zeros), V(2, 2, arma::fill::ones);
    rtest::eval("set.seed(95)");
    // The text searched for is the name of the Armadillo operation that met the mismatched shapes:
    // a subtraction for the bounds, an element-wise division for the variances.
    EXPECT_NE(thrown<std::logic_error>([&] { rndnna_(M, V, arma::mat(2, 3)); }).find("subtraction"),
              std::string::npos);
    EXPECT_NE(thrown<std::logic_error>([&] {
                  rndnna_(M, arma::mat(3, 2), 0.0);
              }).find("element-wise division"),
              std::string::npos);
    EXPECT_NE(thrown<std::logic_error>([&] {
                  rndnab_(M, arma::mat(1, 2), 0.0, 1.0);
              }).find("element-wise division"),
              std::string::npos);
    // The unmoved seed shows that the shapes are compared before the first uniform is taken.
    EXPECT_TRUE(seed_as_after("set.seed(95)"));
}
