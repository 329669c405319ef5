/*
 * Compares the variance and coefficient draws of a regression with latent components z against
 * brute-force results in R. There the coefficient of z is integrated out by inverting the full
 * covariance I + g z z', which is simple but grows with the number of observations. A test calls
 * to_r for its lam0 and g, reseeds, runs the native draw and then compares parameters, draw and
 * seed state. Where g or z is zero, the results must also agree with the ordinary updates or not
 * depend on lam0 and g.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixtures.h"
#include "updates/updates.h"

using rtest::put;
using utest::seed_as_after;

namespace {

// Nine observations, an intercept and two covariates on large ranges,
// positive latent components; in R the brute-force posterior with the full
// n x n covariance I + g z z'.
struct Data {
    arma::vec y{412.0, 388.5, 530.2, 295.1, 610.7, 455.3, 370.9, 502.4, 441.6};
    arma::mat X{{1, 120.0, -3.1}, {1, 85.0, 2.4},  {1, 310.0, 0.7}, {1, 10.0, -1.9},
                {1, 450.0, 4.2},  {1, 200.0, 1.1}, {1, 60.0, -0.4}, {1, 275.0, 3.3},
                {1, 150.0, -2.6}};
    arma::vec z{0.31, 1.72, 0.05, 0.88, 2.41, 0.64, 1.15, 0.22, 1.97};
    arma::vec beta{300.0, 0.7, 5.0};
    arma::vec b0{250.0, 1.0, 0.0};
    arma::mat B0inv{{1e-4, 0.0, 0.0}, {0.0, 0.5, 0.01}, {0.0, 0.01, 0.2}};
    // Members are initialised in the order of declaration, so this must stay below B0inv and b0.
    arma::vec B0b0 = B0inv * b0;
    // The place where the log density of the coefficient posterior is evaluated.
    arma::vec point{305.0, 0.68, 4.0};

    // Has to run again for each lam0 and g: Vi and r are computed at once from the current values,
    // and brute reads Vi and lam0 when it is called.
    void to_r(double lam0, double g) const {
        put("y", y);
        put("X", X);
        put("z", z);
        put("beta", beta);
        put("B0inv", B0inv);
        put("B0b0", B0b0);
        put("point", point);
        put("lam0", lam0);
        put("g", g);
        rtest::eval(
            "Vi <- solve(diag(length(y)) + g * tcrossprod(z));"
            "r <- y - drop(X %*% beta) - lam0 * z;"
            "brute <- function(s2) { P <- B0inv + t(X) %*% Vi %*% X / s2; V <- solve(P);"
            "  list(P = P, V = V, b = drop(V %*% (t(X) %*% Vi %*% (y - lam0 * z) / s2 + B0b0))) }");
    }
};

}  // namespace

TEST(SkewNormal, VarianceDrawMatchesTheFullCovarianceAndReplays) {
    const Data d;
    struct Case {
        double lam0, g, nu0, d0;
        int n;
    };
    const Case cases[] = {
        {1.3, 0.7, 3.0, 2.0, 9},
        {-4.0, 25.0, 0.5, 10.0, 9},
        {1.3, 0.0, 3.0, 2.0, 9},   // no integrated coefficient: r'r + d0
        {1.3, 0.7, 3.0, 2.0, 20},  // n is used as given
    };
    for (const Case& c : cases) {
        d.to_r(c.lam0, c.g);
        // Uses n as passed, not the length of y, so the last case has 20 + 3 = 23 degrees of
        // freedom with nine residuals.
        put("nu1", c.n + c.nu0);
        put("d0", c.d0);
        double nu1 = -1, d1 = -1;
        rtest::eval("set.seed(41)");
        const double s2 =
            s2treggensn_(d.y, c.n, d.X, d.beta, d.z, c.lam0, c.g, c.nu0, c.d0, nu1, d1);
        EXPECT_EQ(nu1, c.n + c.nu0);
        // The quadratic form equals r'r - g (z'r)^2 / (1 + g z'z). Here z'z = 15.3009, so g = 0.7
        // gives the factor 0.7 / 11.71 = 0.0598 on (z'r)^2.
        EXPECT_NEAR(d1, rtest::num("drop(t(r) %*% Vi %*% r) + d0"), 1e-10 * d1);
        EXPECT_NEAR(s2, rtest::num("set.seed(41); 0.5 * (drop(t(r) %*% Vi %*% r) + d0) / "
                                   "rgamma(1, nu1 / 2)"),
                    1e-10 * s2);
        EXPECT_TRUE(seed_as_after("set.seed(41); rgamma(1, nu1 / 2)"));
        // With g = 0 the covariance is the identity, so the plain variance draw on the residuals
        // less lam0 z must give the same value from the same seed.
        if (c.g == 0.0) {
            double nu2, d2;
            const arma::vec e = d.y - d.X * d.beta - c.lam0 * d.z;
            rtest::eval("set.seed(41)");
            EXPECT_NEAR(s2reggen_(e, c.n, c.nu0, c.d0, nu2, d2), s2, 1e-12 * s2);
        }
    }
    // no latent components: lam0 and g are not seen
    double nu1, d1, nu2, d2;
    // With z = 0 both lam0 z and g z z' vanish, so two quite different pairs of lam0 and g must
    // give exactly equal draws.
    const arma::vec z0(9, arma::fill::zeros);
    rtest::eval("set.seed(2)");
    const double a = s2treggensn_(d.y, 9, d.X, d.beta, z0, 5.0, 3.0, 1.0, 1.0, nu1, d1);
    rtest::eval("set.seed(2)");
    const double b = s2treggensn_(d.y, 9, d.X, d.beta, z0, -2.0, 0.0, 1.0, 1.0, nu2, d2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(d1, d2);
}

TEST(SkewNormal, CoefficientDrawMatchesTheFullCovarianceAndReplays) {
    const Data d;
    // The cross product X'X is passed in ready-made, and the call has to correct it for the latent
    // components.
    const arma::mat P = d.X.t() * d.X;
    struct Case {
        double lam0, g, s2;
    };
    const Case cases[] = {{1.3, 0.7, 40.0}, {-4.0, 25.0, 2.5}, {0.0, 0.0, 40.0}, {9.0, 0.0, 15.0}};
    for (const Case& c : cases) {
        d.to_r(c.lam0, c.g);
        put("s2", c.s2);
        rtest::eval("p <- brute(s2)");
        arma::vec b1{-1.0};
        arma::mat B1, B1inv;
        double lnord = -1;
        rtest::eval("set.seed(77)");
        // The flag of 1 asks for the log density at d.point, returned through lnord next to the
        // posterior mean, covariance and precision.
        const arma::vec draw = betareggensn_(d.y, 9, d.X, 3, P, d.z, c.lam0, c.g, c.s2, d.B0b0,
                                             d.B0inv, d.point, 1, b1, B1, B1inv, lnord);
        EXPECT_CLOSE(B1inv, rtest::mat("p$P"), within::ofwant(1e-11));
        // The tolerance is wider than for the precision, because inverting a matrix built from
        // covariates on such different scales magnifies rounding.
        EXPECT_CLOSE(B1, rtest::mat("p$V"), within::ofwant(1e-8));
        EXPECT_CLOSE(b1, rtest::vec("p$b"), within::ofwant(1e-9));
        // R's chol gives the upper factor, so its transpose is applied to the normals. Another
        // square root of the covariance would have the same distribution but fail this replay.
        EXPECT_CLOSE(draw, rtest::vec("set.seed(77); p$b + drop(t(chol(p$V)) %*% rnorm(3))"),
                     within::ofwant(1e-8));
        EXPECT_NEAR(lnord, rtest::num("mvtnorm::dmvnorm(point, p$b, p$V, log = TRUE)"), 1e-8);
        EXPECT_TRUE(seed_as_after("set.seed(77); rnorm(3)"));
        if (c.g == 0.0) {
            // the ordinary update with the responses less lam0 z
            arma::vec b1o;
            arma::mat B1o;
            const arma::mat Po = betaregupdate_(d.y - c.lam0 * d.z, 9, d.X, 3, c.s2, d.B0b0,
                                                d.B0inv, b1o, B1o);
            EXPECT_CLOSE(B1inv, Po, within::ofwant(1e-13));
            EXPECT_CLOSE(b1, b1o, within::ofwant(1e-11));
        }
        // any other flag: ordinate exactly 0, the same draw; n is not read
        for (const int flag : {0, 2}) {
            rtest::eval("set.seed(77)");
            // The empty vector in place of the point shows that it is not needed without the
            // ordinate, and lnord must be reset to 0 from its earlier value.
            const arma::vec again = betareggensn_(d.y, -5, d.X, 3, P, d.z, c.lam0, c.g, c.s2,
                                                  d.B0b0, d.B0inv, arma::vec(), flag, b1, B1,
                                                  B1inv, lnord);
            EXPECT_SAME(again, draw);
            EXPECT_EQ(lnord, 0.0);
        }
    }
    // no latent components: lam0 and g are not seen
    const arma::vec z0(9, arma::fill::zeros);
    arma::vec b1, b2;
    arma::mat B1, B1inv, B2, B2inv;
    double l1, l2;
    rtest::eval("set.seed(3)");
    const arma::vec a = betareggensn_(d.y, 9, d.X, 3, P, z0, 7.0, 4.0, 30.0, d.B0b0, d.B0inv,
                                      d.point, 1, b1, B1, B1inv, l1);
    rtest::eval("set.seed(3)");
    const arma::vec b = betareggensn_(d.y, 9, d.X, 3, P, z0, -1.0, 0.0, 30.0, d.B0b0, d.B0inv,
                                      d.point, 1, b2, B2, B2inv, l2);
    // The mean, precision and ordinate are compared as well as the draw, so a dependence on lam0
    // or g that cancels in the draw would still show.
    EXPECT_SAME(a, b);
    EXPECT_SAME(b1, b2);
    EXPECT_SAME(B1inv, B2inv);
    EXPECT_EQ(l1, l2);
}

TEST(SkewNormal, Errors) {
    const Data d;
    const arma::mat P = d.X.t() * d.X;
    const arma::vec z8 = d.z.head(8), y8 = d.y.head(8);
    double nu1, d1, lnord;
    arma::vec b1;
    arma::mat B1, B1inv;
    // Eight latent components against nine responses fail when lam0 z is taken from the residuals.
    EXPECT_ERROR(s2treggensn_(d.y, 9, d.X, d.beta, z8, 1.0, 1.0, 1.0, 1.0, nu1, d1),
                 std::logic_error, "subtraction: incompatible matrix dimensions: 9x1 and 8x1");
    // The 2 x 2 cross product fails where the 3 x 3 correction for z is subtracted from it, before
    // the prior precision is added.
    EXPECT_ERROR(betareggensn_(d.y, 9, d.X, 3, P.submat(0, 0, 1, 1), d.z, 1.0, 1.0, 1.0, d.B0b0,
                               d.B0inv, d.point, 1, b1, B1, B1inv, lnord),
                 std::logic_error, "subtraction: incompatible matrix dimensions: 2x2 and 3x3");
    EXPECT_ERROR(betareggensn_(d.y, 9, d.X, 3, P, d.z, 1.0, 1.0, 1.0, d.B0b0, arma::mat(2, 2),
                               d.point, 1, b1, B1, B1inv, lnord),
                 std::logic_error, "addition: incompatible matrix dimensions: 2x2 and 3x3");
    EXPECT_ERROR(betareggensn_(y8, 9, d.X, 3, P, d.z, 1.0, 1.0, 1.0, d.B0b0, d.B0inv, d.point, 1,
                               b1, B1, B1inv, lnord),
                 std::logic_error, "subtraction: incompatible matrix dimensions: 8x1 and 9x1");
    // The two prior terms are checked separately: the precision of the wrong size failed above,
    // and here it is the product of precision and mean.
    EXPECT_ERROR(betareggensn_(d.y, 9, d.X, 3, P, d.z, 1.0, 1.0, 1.0, arma::vec{1.0, 2.0}, d.B0inv,
                               d.point, 1, b1, B1, B1inv, lnord),
                 std::logic_error, "addition: incompatible matrix dimensions: 3x1 and 2x1");
    // The trace of X'X is about 462000 and s2 is 1, so a prior precision of -1e6 on the diagonal
    // makes the sum negative definite and the inversion must refuse it.
    EXPECT_ERROR(betareggensn_(d.y, 9, d.X, 3, P, d.z, 1.0, 1.0, 1.0, d.B0b0,
                               -1e6 * arma::mat(3, 3, arma::fill::eye), d.point, 1, b1, B1, B1inv,
                               lnord),
                 std::runtime_error, "inv_sympd(): matrix is singular or not positive definite");
}
