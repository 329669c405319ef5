/*
 * Tests Student t draws (rndt_, rta) and gamma draws for small shapes (rndgale1_, and rndgnew_,
 * which chooses a method by shape) by replaying them in R from the same seed. The replays fix the
 * order in which random numbers are consumed as well as the formulas. Where a replay says nothing
 * about correctness, the draws are also tested against the gamma distribution. Parameters outside
 * the valid range have to give NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::inf;
using dtest::nan_;
using dtest::seed_as_after;

namespace {

// The small-shape gamma method in R, uniform for uniform.
const char* rgale1 = R"(
    rgale1 <- function(n, a) {
        e <- 2.718281828459045; c <- (a / e)^(0.5 * a); bp <- ((a + a) / e) / (e - a)
        out <- numeric(n); i <- 0
        while (i < n) {
            u1 <- runif(1); u2 <- runif(1); u <- u1 * c
            w <- ((bp + 0.7357588823428847) * u2 - 0.7357588823428847) / u
            t <- exp(w / a)
            if (w - t >= log(u) + log(u)) { i <- i + 1; out[i] <- if (a >= 0.01) t else w / a }
        }
        out
    })";

}  // namespace

TEST(StudentVariates, ReplayInRNormalBeforeChiSquare) {
    struct Case {
        double nu, mu, s2;
    } cases[] = {{3.0, 0.0, 1.0}, {0.5, -2.0, 0.25}, {30.0, 1e4, 2.5e5}, {7.5, 0.3, 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nu);
        rtest::assign("p", Rcpp::wrap(arma::vec{c.nu, c.mu, c.s2}));
        rtest::eval("set.seed(31)");
        const double t = rndt_(c.nu, c.mu, c.s2);
        const double ta = rta(c.nu, c.mu, c.s2);
        // The vector form takes all three normals first and then all three chi-squares, so it
        // differs from three scalar calls, which alternate between the two.
        const arma::vec t3 = rndt_(3, c.nu);
        // A gamma with shape nu / 2 and scale 2 is a chi-square with nu degrees of freedom. The
        // third parameter is squared scale: 2.5e5 multiplies the ratio by 500.
        rtest::eval(
            "set.seed(31); nu <- p[1]; mu <- p[2]; s <- sqrt(p[3]); draw <- function() {"
            "  z <- rnorm(1); w <- rgamma(1, nu / 2, scale = 2); s * z / sqrt(w / nu) + mu };"
            "t <- draw(); ta <- draw();"
            "z <- rnorm(3); w <- rgamma(3, nu / 2, scale = 2); t3 <- z / sqrt(w / nu)");
        EXPECT_EQ(t, rtest::num("t"));
        EXPECT_EQ(ta, rtest::num("ta"));
        EXPECT_SAME(t3, rtest::vec("t3"));
        EXPECT_TRUE(seed_as_after("invisible(0)"));
    }
    // the same draws give the same value through both names
    rtest::eval("set.seed(32)");
    const double t = rndt_(4.0, 1.0, 2.0);
    rtest::eval("set.seed(32)");
    EXPECT_EQ(rta(4.0, 1.0, 2.0), t);
    // the default: 4 degrees of freedom
    rtest::eval("set.seed(33)");
    const double t4 = rndt_();
    // The shape 2 is 4 / 2, and multiplying by 0.25 gives exactly the same double as dividing by
    // 4.
    EXPECT_EQ(t4, rtest::num("set.seed(33); z <- rnorm(1); z / sqrt(rgamma(1, 2, scale = 2) * 0.25)"));
    EXPECT_EQ(rndt_(0, 3.0).n_elem, 0u);
}

TEST(StudentVariates, Edges) {
    rtest::eval("set.seed(34)");
    // A squared scale of zero removes the random term and leaves the location exactly.
    EXPECT_EQ(rndt_(5.0, -3.5, 0.0), -3.5);
    EXPECT_EQ(rta(5.0, 2e4, 0.0), 2e4);
    // Infinite degrees of freedom give NaN too; they are not treated as the normal limit.
    for (double nu : {inf, 0.0, -1.0, nan_}) {
        EXPECT_TRUE(std::isnan(rndt_(nu, 1.0, 2.0))) << nu;
        EXPECT_TRUE(std::isnan(rta(nu, 1.0, 2.0))) << nu;
        EXPECT_TRUE(rndt_(2, nu).has_nan()) << nu;
    }
    EXPECT_TRUE(std::isnan(rndt_(3.0, 0.0, -1.0)));
}

TEST(SmallShapeGamma, ReplaysInR) {
    rtest::eval(rgale1);
    // The shapes 0.01 and 0.0099 lie on either side of the switch from draws to logarithms of
    // draws. At 0.0099 the mean has to be below -0.5 / 0.0099, about -50.5.
    for (double a : {1.0, 0.5, 0.2, 0.01, 0.0099, 0.005, 1e-4}) {
        SCOPED_TRACE(a);
        rtest::assign("a", Rcpp::wrap(a));
        rtest::eval("set.seed(41)");
        // The vector is drawn before the matrix from one seed, and the R side seeds only in the
        // first comparison. Each attempt takes two uniforms even when it is rejected, so a
        // different acceptance decision would shift everything after it.
        const arma::vec x = rndgale1_(50, a);
        const arma::mat X = rndgale1_(4, 3, a);
        EXPECT_SAME(x, rtest::vec("set.seed(41); rgale1(50, a)"));
        EXPECT_SAME(X, rtest::mat("matrix(rgale1(12, a), 4, 3)"));
        EXPECT_TRUE(seed_as_after("invisible(0)"));
        // below 0.01 logarithms, about -1/a on average; from 0.01 on the draws
        if (a < 0.01)
            EXPECT_LT(arma::mean(x), -0.5 / a);
        else
            EXPECT_TRUE(arma::all(x >= 0.0));
    }
    // a shape of 1 goes to the small-shape method, above 1 to R's generator
    rtest::eval("set.seed(42)");
    // The three matrices share one stream in the order declared, and only the first comparison
    // below seeds it again. With shape 0.003 the results are logarithms here as well.
    const arma::mat G1 = rndgnew_(3, 2, 1.0), G15 = rndgnew_(3, 2, 1.5), Gs = rndgnew_(2, 2, 0.003);
    EXPECT_SAME(G1, rtest::mat("set.seed(42); matrix(rgale1(6, 1), 3, 2)"));
    EXPECT_SAME(G15, rtest::mat("matrix(rgamma(6, 1.5), 3, 2)"));
    EXPECT_SAME(Gs, rtest::mat("matrix(rgale1(4, 0.003), 2, 2)"));
}

TEST(SmallShapeGamma, DistributionOfDrawsAndOfLogarithms) {
    rtest::eval("set.seed(43)");
    rtest::assign("x", Rcpp::wrap(rndgale1_(2000, 0.5)));
    // The seed is fixed, so the p-value is the same on every run with the same generator, and the
    // threshold causes no random failures.
    EXPECT_GT(rtest::num("ks.test(x, 'pgamma', 0.5)$p.value"), 0.01);
    // These values are logarithms because the shape is below 0.01. At q = -1000, exp(q) underflows
    // to 0, but the leading term still gives exp(-5 - lgamma(1.005)), about 0.0068.
    rtest::assign("lx", Rcpp::wrap(rndgale1_(2000, 0.005)));
    // the distribution function of log X, by its leading term where exp underflows
    EXPECT_GT(rtest::num("F <- function(q) ifelse(q > -700, pgamma(exp(q), 0.005),"
                         "  exp(0.005 * q - lgamma(1.005)));"
                         "ks.test(lx, F)$p.value"),
              0.01);
    // The logarithm of a gamma variable has mean digamma(a) and variance trigamma(a). The
    // allowance is four standard errors, about 18 around a mean near -200.6.
    EXPECT_NEAR(rtest::num("mean(lx)"), rtest::num("digamma(0.005)"),
                4.0 * rtest::num("sqrt(trigamma(0.005) / 2000)"));
}

TEST(SmallShapeGamma, ShapesOutsideTheRangeGiveNanWithoutDraws) {
    rtest::eval("set.seed(44)");
    // The valid range is above 0 up to and including 1. Larger shapes are refused here, while
    // rndgnew_ passes them to R's generator, so the list for it below has only zero, negative and
    // NaN shapes.
    for (double a : {0.0, -0.5, 1.5, 3.0, inf, nan_}) {
        SCOPED_TRACE(a);
        const arma::vec x = rndgale1_(3, a);
        EXPECT_EQ(x.n_elem, 3u);
        EXPECT_EQ(arma::uvec(arma::find_nan(x)).n_elem, 3u);
        EXPECT_EQ(arma::uvec(arma::find_nan(rndgale1_(2, 2, a))).n_elem, 4u);
    }
    for (double a : {0.0, -1.0, nan_})
        EXPECT_EQ(arma::uvec(arma::find_nan(rndgnew_(2, 3, a))).n_elem, 6u) << a;
    EXPECT_EQ(rndgale1_(0, 0.5).n_elem, 0u);
    EXPECT_EQ(arma::size(rndgale1_(0, 3, 0.5)), arma::size(0, 3));
    // Neither the invalid shapes nor the zero counts above may consume a random number.
    EXPECT_TRUE(seed_as_after("set.seed(44)"));
}
