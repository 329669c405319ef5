#include <gtest/gtest.h>

#include <string>

#include "basis/basis.h"
#include "basischecks.h"
#include "close.h"
#include "expect_error.h"
#include "rsession.h"

using namespace basistest;

namespace {

// Data on a grid of eighths, so that the quantiles used here are data points
// and every grid step is exact: 81 values of x in [6, 20], and the
// evaluation points z = 60 of them followed by the boundary point c = 21.
struct Data {
    arma::vec x, z;
    const double c = 21;
    Data() {
        rtest::eval("set.seed(61); xr <- 6 + 0.125 * sample(0:112, 81); zr <- c(xr[1:60], 21)");
        x = rtest::vec("xr");
        z = rtest::vec("zr");
    }
};

arma::mat flipboth(const arma::mat& A) { return arma::flipud(arma::fliplr(A)); }

}  // namespace

TEST(RangeBuilders, LeftBuilderOnQuantileKnots) {
    Data d;
    const arma::vec pm = {1.5, -0.5};
    vekmakebasisdatOU_ r = makebasisdatleftOU_(d.x, d.z, d.c, 0.75, 7, 4, 1, 1, 1, pm);
    // knots: quantiles at 0, 1/5, ..., 1, then c
    const arma::vec K = rtest::vec("c(quantile(xr, seq(0, 1, length.out = 6), names = FALSE), 21)");
    EXPECT_CLOSE(r.K, K, 1e-13);
    EXPECT_EQ(r.gap, d.c - rtest::num("quantile(xr, 0.75)"));
    // the full basis at z without its last point, against R's natural splines
    rtest::assign("t", Rcpp::wrap(r.K));
    const arma::mat want = rtest::mat(
        "sapply(seq_along(t), function(j) splinefun(t, diag(length(t))[, j],"
        " method = 'natural')(zr[-61]))");
    EXPECT_CLOSE(r.Bext, want, 1e-10);
    EXPECT_EQ(r.ncol, 7);
    EXPECT_EQ(r.B.n_elem + r.mat5.n_elem, 0u);
    // the prior: the O-U process from the first two ordinates, the
    // information divided by the 81 data, not the 60 rows
    veksplinemakedat s = makesplinedat_(d.z, r.K, 0, 0, 0);
    expect_ou_prior(r.Bext, s.OUf, 81, 1.5, -0.5, r.beta0, r.A0, r.A0inv);
    EXPECT_CLOSE(r.L0p.t() * r.L0p, r.A0inv, 1e-9);
    EXPECT_TRUE(r.L0p.is_trimatu());
    EXPECT_NEAR(r.beta0(0), 1.5, 1e-14);
    EXPECT_NEAR(r.beta0(1), -0.5, 1e-14);
}

TEST(RangeBuilders, RightBuilderStartsAtTheLastOrdinates) {
    Data d;
    const arma::vec x = 26 - d.x, z = arma::join_cols(arma::vec{5}, arma::vec(26 - d.z.head(60)));
    const double c = 5;
    for (int l : {1, 0}) {
        SCOPED_TRACE("l = " + std::to_string(l));
        vekmakebasisdatOU_ r = makebasisdatrightOU_(x, z, c, 0.25, 6, 5, 1, 1, l, {0.3, 2});
        EXPECT_EQ(r.K(0), c);
        EXPECT_EQ(r.K(r.K.n_elem - 1), x.max());
        EXPECT_TRUE(arma::all(arma::diff(r.K) > 0));
        if (l == 0) EXPECT_SAME(r.K, seqa1mixed_(x, c, r.gap, 6, 5, 1, 1, 1));
        EXPECT_EQ(r.gap, rtest::num("quantile(26 - xr, 0.25)") - c);
        veksplinemakedat s = makesplinedat_(z, r.K, 0, 0, 0);
        EXPECT_SAME(r.Bext, s.B.rows(1, 60));
        expect_ou_prior(r.Bext, s.OUb, 81, 0.3, 2, r.beta0, r.A0, r.A0inv, true);
    }
}

TEST(RangeBuilders, RightBuilderIsTheMirrorImageOfTheLeftOne) {
    Data d;
    const arma::vec pm = {1.5, -0.5};
    for (int l : {1, 0}) {
        SCOPED_TRACE("l = " + std::to_string(l));
        vekmakebasisdatOU_ L = makebasisdatleftOU_(d.x, d.z, d.c, 0.75, 6, 5, 1, 1, l, pm);
        vekmakebasisdatOU_ R = makebasisdatrightOU_(arma::vec(-d.x), arma::vec(-arma::flipud(d.z)),
                                                    -d.c, 0.25, 6, 5, 1, 1, l, arma::flipud(pm));
        if (l == 0) EXPECT_GT(L.K.n_elem, 6u);  // the fine segment adds knots
        EXPECT_CLOSE(R.K, arma::vec(-arma::flipud(L.K)), 1e-12);
        EXPECT_EQ(R.gap, L.gap);
        EXPECT_EQ(R.ncol, L.ncol);
        EXPECT_CLOSE(R.Bext, flipboth(L.Bext), 1e-12);
        EXPECT_CLOSE(R.beta0, arma::flipud(L.beta0), 1e-9);
        EXPECT_CLOSE(R.A0, flipboth(L.A0), 1e-8);
        EXPECT_CLOSE(R.A0inv, flipboth(L.A0inv), 1e-8);
    }
}

TEST(RangeBuilders, Failures) {
    Data d;
    const arma::vec pm = {1, 2};
    const std::string elem = "Mat::operator(): index out of bounds";
    // a zero gap (the level-1 quantile is the largest datum) or a fine
    // segment of one point cannot make the two-resolution grid
    EXPECT_ERROR(makebasisdatleftOU_(d.x, d.z, d.c, 1, 6, 5, 1, 1, 0, pm), std::exception, elem);
    EXPECT_ERROR(makebasisdatrightOU_(d.x, d.z, 5, 0, 6, 5, 1, 1, 0, pm), std::exception, elem);
    EXPECT_ERROR(makebasisdatleftOU_(d.x, d.z, d.c, 0.5, 6, 1, 1, 1, 0, pm), std::exception, elem);
    // the gap is 0 at the extreme level whatever c is
    EXPECT_EQ(makebasisdatleftOU_(d.x, d.z, d.c, 1, 6, 5, 1, 1, 1, pm).gap, 0);
    EXPECT_EQ(makebasisdatrightOU_(d.x, d.z, 5, 0, 6, 5, 1, 1, 1, pm).gap, 0);
    struct Side { decltype(&makebasisdatleftOU_) build; double c; arma::vec z2; };
    // z2: points that keep Bext regular on two knots, (max x, c) or (c, max x)
    const Side sides[] = {{&makebasisdatleftOU_, d.c, {20.2, 20.5, 20.8, 21}},
                          {&makebasisdatrightOU_, 5, {5, 8, 12, 16}}};
    for (const Side& sd : sides) {
        auto build = sd.build;
        const double c = sd.c;
        EXPECT_ERROR(build(d.x, d.z, c, 0.5, 6, 5, 1, 1, 1, arma::vec{1}), std::exception,
                     "Col::rows(): indices out of bounds or incorrectly used");
        EXPECT_ERROR(build(d.x, arma::vec{10}, c, 0.5, 6, 5, 1, 1, 1, pm), std::exception,
                     "Mat::rows(): indices out of bounds or incorrectly used");
        // two knots leave no O-U innovations
        EXPECT_ERROR(build(d.x, sd.z2, c, 0.5, 2, 5, 1, 1, 1, pm), std::exception,
                     "Mat::submat(): indices out of bounds or incorrectly used");
    }
    EXPECT_ERROR(makebasisdatrightOU_(d.x, arma::vec(), 5, 0.5, 6, 5, 1, 1, 1, pm), std::exception,
                 "Mat::row(): index out of bounds");
}

TEST(RangeBuilders, ExtrapolationBeyondTheEndKnots) {
    const arma::vec t = {56, 70, 95, 120, 160, 199};
    rtest::assign("t", Rcpp::wrap(t));
    rtest::eval("set.seed(62); th <- rnorm(6); th[1] <- -sum(th[-1]);"
                " f <- splinefun(t, th, method = 'natural')");
    const arma::vec theta = rtest::vec("th");
    const arma::vec xd = rtest::vec("c(56, runif(30, 56, 199), 199)");
    veksplinemakedat s = makesplinedat_(xd, t, 0, 0, 0);
    // with the end knots among the data, R's natural spline extrapolates the
    // same line
    struct Case { double x; int flag; };
    for (const Case& k : {Case{210, 0}, Case{260, 2}, Case{199, 0}, Case{40, 1}, Case{55, 1}}) {
        SCOPED_TRACE("x = " + std::to_string(k.x));
        const double got = predictbeyondfirstorlastknot_(k.x, xd, s.B, theta, t, s.M, 6, k.flag);
        EXPECT_NEAR(got, rtest::num("f(" + std::to_string(k.x) + ")"), 1e-10);
    }

    // extremes of xd inside the knots, and a first ordinate that is not minus
    // the sum of the others: the value at the extreme point with beta as it
    // is, the slope at the knot with the first ordinate replaced
    rtest::eval("xi <- runif(20, 60, 190); b <- rnorm(6); bs <- c(-sum(b[-1]), b[-1]);"
                " fb <- splinefun(t, b, method = 'natural');"
                " fs <- splinefun(t, bs, method = 'natural')");
    const arma::vec xi = rtest::vec("xi"), b = rtest::vec("b");
    veksplinemakedat si = makesplinedat_(xi, t, 0, 0, 0);
    EXPECT_NEAR(predictbeyondfirstorlastknot_(230, xi, si.B, b, t, si.M, 6, 0),
                rtest::num("fb(max(xi)) + (230 - 199) * fs(199, deriv = 1)"), 1e-10);
    EXPECT_NEAR(predictbeyondfirstorlastknot_(30, xi, si.B, b, t, si.M, 6, 1),
                rtest::num("fb(min(xi)) - (56 - 30) * fs(56, deriv = 1)"), 1e-10);
    // at the knot itself: the fitted value at the extreme point
    EXPECT_NEAR(predictbeyondfirstorlastknot_(199, xi, si.B, b, t, si.M, 6, 0),
                rtest::num("fb(max(xi))"), 1e-10);

    EXPECT_ERROR(predictbeyondfirstorlastknot_(230, xi, si.B, b.head(5), t, si.M, 6, 0), std::exception,
                 "as_scalar(): incompatible dimensions");
    for (int K : {1, 7})
        EXPECT_ERROR(predictbeyondfirstorlastknot_(30, xi, si.B, b, t, si.M, K, 1), std::exception,
                     "Col::rows(): indices out of bounds or incorrectly used");
}
