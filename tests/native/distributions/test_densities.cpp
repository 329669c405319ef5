/*
 * Checks log densities (normal by variance or precision, gamma, inverse gamma, Dirichlet, Student
 * t) and log gamma functions against R, against closed forms and against each other. A typical
 * test copies its points into R with rtest::assign and then has r() or rtest::num evaluate an R
 * expression that reads them by name, so the assignments must come first and the names must agree.
 * R or a formula vouches for the scalar forms, and many vector, row and matrix forms are then
 * compared with loops over the scalar ones. Further tests fix what comes out at zero, negative,
 * infinite and empty input, and which size mismatch is reported first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::inf;
using dtest::nan_;

namespace {

// EXPECT_NEAR takes this as an absolute difference, so a few checks with larger values or more
// terms allow ten times as much.
const double tol = 1e-14;
// Compared with EXPECT_EQ, so its digits have to give the very double the library adds; a change
// in the last digit can fail those checks.
const double lnorm0 = -0.9189385332046727;

// R's values at the points held in R's x, m, v (and a, b, s2, nu).
arma::vec r(const char* code) { return rtest::vec(code); }

}  // namespace

// The third argument of pdfnor1_ is a variance and R's dnorm wants a standard deviation, hence
// sqrt(v) in the R code.
TEST(NormalDensity, MatchesR) {
    const arma::vec x{-3.2, -0.5, 0.0, 1.25, 7.0}, m{0.1, -0.5, 2.0, 1.0, -1.0},
        v{0.01, 1.0, 4.0, 2.5, 100.0};
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("m", Rcpp::wrap(m));
    rtest::assign("v", Rcpp::wrap(v));
    const arma::vec want = r("dnorm(x, m, sqrt(v), log = TRUE)");
    EXPECT_CLOSE(pdfnor1_(x, m, v), want, within::ofwant(tol));
    EXPECT_CLOSE(pdfnor1_(x, m, 2.5), r("dnorm(x, m, sqrt(2.5), log = TRUE)"), within::ofwant(tol));
    // A single x is used against every mean and variance.
    EXPECT_CLOSE(pdfnor1_(0.3, m, v), r("dnorm(0.3, m, sqrt(v), log = TRUE)"), within::ofwant(tol));
    // pdfnor11_ takes a precision instead: 0.4 means a standard deviation of 1 / sqrt(0.4).
    EXPECT_CLOSE(pdfnor11_(x, m, 0.4), r("dnorm(x, m, 1 / sqrt(0.4), log = TRUE)"), within::ofwant(tol));
    EXPECT_CLOSE(pdfn1_(x), r("dnorm(x, log = TRUE)"), within::ofwant(tol));
    for (arma::uword i = 0; i < x.n_elem; ++i)
        EXPECT_NEAR(pdfnor1_(x(i), m(i), v(i)), want(i), tol * 10);
    // the literal constant, not the nearest double to -log(2 pi)/2
    EXPECT_EQ(pdfn1_(0.0), lnorm0);
    // With x equal to the mean the quadratic term is zero, and variance 4 leaves only -log(4)/2 =
    // -log 2 beside the constant. Precision 0.25 is the same density, so the next check expects
    // the same number.
    EXPECT_EQ(pdfnor1_(1.0, 1.0, 4.0), lnorm0 - std::log(2.0));
    EXPECT_SAME(pdfnor11_(arma::vec{1.0}, arma::vec{1.0}, 0.25), arma::vec{lnorm0 - std::log(2.0)});
}

// Builds each expected matrix from the vector or scalar forms and compares it with one call on
// whole matrices. The entries are all different, so a form that paired a column with the wrong
// column, or walked along rows, would show up.
TEST(NormalDensity, ShapesAndLineUp) {
    const arma::mat X{{0.5, -1.0, 2.0}, {1.5, 0.0, -0.3}}, M{{0.0, 1.0, 0.5}, {-1.0, 0.2, 0.0}},
        V{{1.0, 2.0, 0.5}, {3.0, 0.7, 1.1}};
    const arma::vec x = X.col(0), m = M.col(1);
    arma::mat cm(2, 3), mc(2, 3), cmm(2, 3), each(2, 3);
    for (arma::uword j = 0; j < 3; ++j) {
        // The column x is paired anew with each column of M; mc below is the mirror case, a matrix
        // x with one column of means.
        cm.col(j) = pdfnor1_(x, arma::vec(M.col(j)), 0.8);
        mc.col(j) = pdfnor1_(arma::vec(X.col(j)), m, 0.8);
        cmm.col(j) = pdfnor1_(x, arma::vec(M.col(j)), arma::vec(V.col(j)));
        for (arma::uword i = 0; i < 2; ++i) each(i, j) = pdfnor1_(X(i, j), M(i, j), V(i, j));
    }
    EXPECT_CLOSE(pdfnor1_(x, M, 0.8), cm, within::ofwant(tol));
    EXPECT_CLOSE(pdfnor1_(X, m, 0.8), mc, within::ofwant(tol));
    EXPECT_CLOSE(pdfnor1_(x, M, V), cmm, within::ofwant(tol));
    EXPECT_CLOSE(pdfnor1_(X, M, V), each, within::ofwant(tol));
    EXPECT_CLOSE(pdfnor1_(X, M, 0.8), pdfnor1_(X, M, arma::mat(2, 3, arma::fill::value(0.8))),
                 within::ofwant(tol));
    EXPECT_CLOSE(pdfn1_(X), pdfnor1_(X, arma::mat(2, 3, arma::fill::zeros), 1.0), within::ofwant(tol));
    const arma::rowvec xr = X.row(0);
    // The zero tolerance asks the row form for the same values as the column form on the
    // transposed data.
    EXPECT_CLOSE(pdfn1_(xr), arma::rowvec(pdfn1_(arma::vec(xr.t())).t()), within::ofwant(0.0));
    EXPECT_EQ(pdfnor1_(arma::vec(), arma::vec(), 1.0).n_elem, 0u);
    // A mean with no columns gives a 3 x 0 result, so the row count survives even when there is
    // nothing to compute.
    EXPECT_EQ(arma::size(pdfnor1_(arma::vec(3), arma::mat(3, 0), 1.0)), arma::size(3, 0));
}

// Out-of-range arguments raise no error; the result is what the formula -log(v)/2 - (x - m)^2 / (2
// v) gives in floating point. At v = 0 and x != m that is +inf - inf, at x == m it contains 0/0,
// and a negative v has no real logarithm, so all three are NaN.
TEST(NormalDensity, IeeeEdges) {
    EXPECT_TRUE(std::isnan(pdfnor1_(1.0, 0.0, 0.0)));
    EXPECT_TRUE(std::isnan(pdfnor1_(0.0, 0.0, 0.0)));
    EXPECT_TRUE(std::isnan(pdfnor1_(1.0, 0.0, -1.0)));
    EXPECT_TRUE(std::isnan(pdfnor1_(1.0, 0.0, nan_)));
    // An infinite variance makes the quadratic term 0 and leaves -log(inf)/2 = -inf. Zero
    // precision on the next line gets there through log(0)/2.
    EXPECT_EQ(pdfnor1_(1.0, 0.0, inf), -inf);
    EXPECT_EQ(pdfnor11_(arma::vec{1.0}, arma::vec{0.0}, 0.0)(0), -inf);
    EXPECT_TRUE(std::isnan(pdfnor11_(arma::vec{1.0}, arma::vec{0.0}, -1.0)(0)));
}

// The message tells which operation met the mismatch, so these cases fix the order of evaluation:
// x minus mean first, then the division by the variance.
TEST(NormalDensity, SizeErrorsInOrder) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    // Passing x2 as both mean and variance to x3 makes both steps wrong at once; the expected text
    // is that of the subtraction. With a matrix mean the column x is reported as 3x2, already
    // repeated over the mean's two columns.
    const arma::vec x3(3, arma::fill::ones), x2(2, arma::fill::ones);
    const Case cases[] = {
        {"x vs mean", thrown<std::logic_error>([&] { pdfnor1_(x3, x2, 1.0); }),
         "subtraction: incompatible matrix dimensions: 3x1 and 2x1"},
        {"mean before variance", thrown<std::logic_error>([&] { pdfnor1_(x3, x2, x2); }),
         "subtraction: incompatible matrix dimensions: 3x1 and 2x1"},
        {"variance", thrown<std::logic_error>([&] { pdfnor1_(x3, x3, x2); }),
         "element-wise division: incompatible matrix dimensions: 3x1 and 2x1"},
        {"single x", thrown<std::logic_error>([&] { pdfnor1_(0.0, x3, x2); }),
         "element-wise division: incompatible matrix dimensions: 3x1 and 2x1"},
        {"column x, matrix mean",
         thrown<std::logic_error>([&] { pdfnor1_(x3, arma::mat(2, 2), 1.0); }),
         "subtraction: incompatible matrix dimensions: 3x2 and 2x2"},
        {"matrix variance", thrown<std::logic_error>([&] {
             // Here x and mean agree, so the variance is the only argument that can fail.
             pdfnor1_(arma::mat(2, 2), arma::mat(2, 2), arma::mat(2, 1));
         }),
         "element-wise division: incompatible matrix dimensions: 2x2 and 2x1"},
        {"precision", thrown<std::logic_error>([&] { pdfnor11_(x2, x3, 1.0); }),
         "subtraction: incompatible matrix dimensions: 2x1 and 3x1"},
    };
    // The calls ran while the array was being filled; this loop only compares the collected
    // messages.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(LogGamma, MatchesR) {
    // Beside ordinary arguments this holds a tiny one, a negative non-integer, where the result is
    // the log of |Gamma|, and the poles 0 and -1.
    const arma::vec x{0.5, 1.0, 2.0, 3.7, 100.0, 1e-8, -2.5, 0.0, -1.0};
    rtest::assign("x", Rcpp::wrap(x));
    const arma::vec want = r("suppressWarnings(lgamma(x))");
    EXPECT_SAME(lngammav_(x), want);
    arma::vec scalar(x.n_elem);
    for (arma::uword i = 0; i < x.n_elem; ++i) scalar(i) = lngamma_(x(i));
    EXPECT_SAME(scalar, want);
    // Input and expected values are reshaped in the same column order, so entry (i, j) still
    // belongs to the same argument.
    EXPECT_SAME(lngamma_(arma::mat(arma::reshape(x.head(6), 2, 3))), arma::reshape(want.head(6), 2, 3));
    // lngammap_ returns the sum of the log gammas, the log of their product. An empty vector
    // therefore gives 0, the log of an empty product.
    EXPECT_NEAR(lngammap_(x.head(5)), arma::accu(want.head(5)), tol);
    EXPECT_EQ(lngammap_(arma::vec()), 0.0);
    EXPECT_EQ(lngamma_(0.0), inf);
    EXPECT_NEAR(lngamma_(0.5), 0.5 * std::log(M_PI), tol);
}

// The reference is p(p-1)/4 log(pi) plus the sum of lgamma(x + (1-j)/2) for j = 1..p. The factor
// is 1/2 for p = 2 and 3 for p = 4. For p = 4 and x = 1.3 the last argument is -0.2, so the log of
// |Gamma| is needed there too.
TEST(LogGamma, Multivariate) {
    for (double x : {1.3, 4.0, 10.5}) {
        EXPECT_EQ(lnmgamma_(1, x), lngamma_(x));
        EXPECT_NEAR(lnmgamma_(2, x), 0.5 * std::log(M_PI) + lngamma_(x) + lngamma_(x - 0.5), tol);
        rtest::assign("x", Rcpp::wrap(x));
        EXPECT_NEAR(lnmgamma_(4, x), rtest::num("3 * log(pi) + sum(lgamma(x + (1 - 1:4) / 2))"),
                    tol * 10);
    }
    EXPECT_EQ(lnmgamma_(0, 2.0), 0.0);
    // With p = -1 the factor would be 1/2 and the sum empty, a finite number; the expected answer
    // is NaN all the same.
    EXPECT_TRUE(std::isnan(lnmgamma_(-1, 2.0)));
}

// b is a rate, not a scale, for both densities. If 1/x is gamma then x is inverse gamma, and the
// change of variable contributes a factor 1/x^2, which is the -2 log(x) in the R expression.
TEST(GammaDensity, MatchesR) {
    const arma::vec x{0.3, 1.0, 2.5, 10.0, 0.01}, a{0.5, 1.0, 2.0, 7.5, 3.0},
        b{2.0, 1.0, 0.5, 1.5, 40.0};
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("a", Rcpp::wrap(a));
    rtest::assign("b", Rcpp::wrap(b));
    const arma::vec g = r("dgamma(x, a, rate = b, log = TRUE)");
    const arma::vec ig = r("dgamma(1 / x, a, rate = b, log = TRUE) - 2 * log(x)");
    arma::vec gs(x.n_elem), igs(x.n_elem);
    for (arma::uword i = 0; i < x.n_elem; ++i) {
        gs(i) = pdfg1_(x(i), a(i), b(i));
        igs(i) = pdfig1_(x(i), a(i), b(i));
    }
    EXPECT_CLOSE(gs, g, within::ofwant(tol));
    EXPECT_CLOSE(igs, ig, within::ofwant(tol));
    // With everything equal to 1 the logarithms and log Gamma(1) vanish, and only -b x (or -b/x) =
    // -1 remains.
    EXPECT_EQ(pdfg1_(1.0, 1.0, 1.0), -1.0);
    EXPECT_EQ(pdfig1_(1.0, 1.0, 1.0), -1.0);
}

// Shapes up to 1e300, where a log b and log Gamma(a) reach 7e302 and the
// value is a few hundred. Points and rates are powers of two, so that R's
// dgamma (which forms x / (1 / rate)) sees the same y = b x (or b/x for the
// inverse gamma) as the library; y is Gamma(a, 1) with a = y + w sqrt(y),
// within an ulp of y (beyond 2^106 the next double to y lies more than a
// million sd's away), or far from y (4 y and y/3). From shape 1e40 on, the
// normal limit log b - log sqrt(2 pi a) - z^2/2 with z = (y - a)/sqrt(a) holds
// to a relative 1e-15 near the mode and is a reference of its own.
TEST(GammaDensity, LargeShapesMatchRAndTheNormalLimit) {
    // Parallel arrays: entry i of each describes one case, so every push_back in the inner loop
    // has to stay paired with the others.
    std::vector<double> x, ix, a, b, z;
    std::vector<int> j, far;
    for (int jj : {18, 40, 53, 133, 332, 664, 996})
        for (int e : {0, -20, 30}) {
            const double y = std::ldexp(1.0, jj), sy = std::sqrt(y);
            // At y = 2^133 the doubles above y are 2^81 apart while sqrt(y) is 2^66.5, so the
            // first four shapes all round to y there and z is 0. The nextafter shapes are what
            // keeps a nonzero z at such sizes.
            const double shapes[] = {y,
                                     y + sy,
                                     y - 2.5 * sy,
                                     y + 6.0 * sy,
                                     std::nextafter(y, 0.0),
                                     std::nextafter(y, 2.0 * y),
                                     4.0 * y,
                                     y / 3.0};
            for (int k = 0; k < 8; ++k) {
                // b x = 2^e * 2^(jj-e) = 2^jj with no rounding, and b / ix gives the same. For jj
                // = 18 and e = -20, x is 2^38 and b is 2^-20.
                x.push_back(std::ldexp(1.0, jj - e));
                ix.push_back(std::ldexp(1.0, e - jj));
                b.push_back(std::ldexp(1.0, e));
                a.push_back(shapes[k]);
                // Scaled by sqrt(a), the standard deviation of a Gamma(a, 1), not by sqrt(y),
                // because the normal limit below is written in that z.
                z.push_back((y - shapes[k]) / std::sqrt(shapes[k]));
                j.push_back(jj);
                // Marks the last two shapes, 4 y and y/3, which lie too far from the mode for the
                // normal limit to apply.
                far.push_back(k >= 6);
            }
        }
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("ix", Rcpp::wrap(ix));
    rtest::assign("a", Rcpp::wrap(a));
    rtest::assign("b", Rcpp::wrap(b));
    const arma::vec g = r("dgamma(x, a, rate = b, log = TRUE)");
    const arma::vec ig = r("dgamma(1 / ix, a, rate = b, log = TRUE) - 2 * log(ix)");
    const arma::rowvec ar(a), br(b);
    // One x, the first case's 2^18 (2^-18 for the inverse gamma), against all shapes and rates, so
    // most of these entries lie far from the mode.
    const arma::rowvec grow = pdfg1r_(x[0], ar, br), igrow = pdfig1r_(ix[0], ar, br);
    const arma::vec gvec = pdfg1_(arma::vec(x), arma::vec(a), arma::vec(b)),
                    igvec = pdfig1vvv_(arma::vec(ix), arma::vec(a), arma::vec(b));
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("b x = 2^" + std::to_string(j[i]) + ", b = " + std::to_string(b[i]) +
                     ", a = " + std::to_string(a[i]));
        const double got = pdfg1_(x[i], a[i], b[i]), igot = pdfig1_(ix[i], a[i], b[i]);
        // at 2^18 some terms stay within the bound and the written form stands
        const auto tol = [&](double want) {
            // 2^-29 is about 1.9e-9 and absolute. For larger y the bound is relative to R's value
            // but never below 1e-13, so values near zero do not demand the impossible.
            return j[i] == 18 ? 0x1p-29 : 1e-13 * std::max(1.0, std::fabs(want));
        };
        EXPECT_NEAR(got, g(i), tol(g(i)));
        EXPECT_NEAR(igot, ig(i), tol(ig(i)));
        // Exact equality: the vector forms have to choose the same form of the density and round
        // the same way as the scalar ones.
        EXPECT_EQ(gvec(i), got);
        EXPECT_EQ(igvec(i), igot);
        // 2^133 is about 1.1e40, the first size in the grid at which the limit is accurate enough
        // to serve as a reference.
        if (j[i] >= 133 && !far[i]) {
            const double limit = std::log(b[i]) - 0.5 * std::log(2 * M_PI * a[i]) - z[i] * z[i] / 2;
            const double ilimit = limit - 2 * std::log(ix[i]);
            EXPECT_NEAR(got, limit, 1e-15 * std::fabs(limit));
            EXPECT_NEAR(igot, ilimit, 1e-15 * std::fabs(ilimit));
        }
    }
    // the row forms at one x: entry i as the scalar density
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(grow(i), pdfg1_(x[0], a[i], b[i]));
        EXPECT_EQ(igrow(i), pdfig1_(ix[0], a[i], b[i]));
    }
}

// Around the switch between the forms (shapes 1e4 to 2e6, where the terms'
// magnitudes pass 2^22) both are within 2^-29 of the written formula in long
// double (whose own rounding is below 1e-11 here), for both densities.
TEST(GammaDensity, AgreesWithLongDoubleAcrossTheSwitch) {
    using ld = long double;
    // The grid lies on both sides of the switch. For b = 1 the term (a-1) log x is about 3.8e6 at
    // a = 3e5, below 2^22 = 4194304, and about 8.0e6 at a = 6e5. Doubles just above 2^22 are 2^-30
    // apart, already half of the allowed error.
    for (double a : {1e4, 1e5, 3e5, 6e5, 1e6, 2e6})
        for (double b : {1.0, 0.37, 12.5})
            for (double z : {0.0, 1.5, -3.0}) {
                SCOPED_TRACE("a = " + std::to_string(a) + ", b = " + std::to_string(b) +
                             ", z = " + std::to_string(z));
                // Both points put the gamma variable at y, z standard deviations from a: b x = y
                // for the gamma and b / ix = y for the inverse gamma.
                const double y = a + z * std::sqrt(a), x = y / b, ix = b / y;
                // The already rounded doubles are widened, so the long double formula is evaluated
                // at exactly the point the library receives.
                const ld A = a, B = b, X = x, IX = ix;
                const ld g = ((A * logl(B) - lgammal(A)) + (A - 1) * logl(X)) - B * X;
                const ld ig = ((A * logl(B) - lgammal(A)) - (A + 1) * logl(IX)) - B / IX;
                EXPECT_NEAR(pdfg1_(x, a, b), double(g), 0x1p-29);
                EXPECT_NEAR(pdfig1_(ix, a, b), double(ig), 0x1p-29);
            }
}

// The scalar densities fill six reference matrices: for each density x as a full matrix, as a
// column repeated over the columns, and as a single number. The matrix, vector and row forms are
// then compared with them or with one column or row of them.
TEST(GammaDensity, VectorAndMatrixFormsAreElementWise) {
    const arma::mat X{{0.3, 1.0, 2.5}, {4.0, 0.2, 1.1}}, A{{0.5, 1.0, 2.0}, {7.5, 3.0, 1.2}},
        B{{2.0, 1.0, 0.5}, {1.5, 4.0, 0.9}};
    const arma::vec x = X.col(0);
    const double x0 = 0.7;
    arma::mat g(2, 3), gc(2, 3), g0(2, 3), ig(2, 3), igc(2, 3), ig0(2, 3);
    for (arma::uword j = 0; j < 3; ++j)
        for (arma::uword i = 0; i < 2; ++i) {
            g(i, j) = pdfg1_(X(i, j), A(i, j), B(i, j));
            // x is indexed by row only, since the same column meets every column of A and B.
            gc(i, j) = pdfg1_(x(i), A(i, j), B(i, j));
            g0(i, j) = pdfg1_(x0, A(i, j), B(i, j));
            ig(i, j) = pdfig1_(X(i, j), A(i, j), B(i, j));
            igc(i, j) = pdfig1_(x(i), A(i, j), B(i, j));
            ig0(i, j) = pdfig1_(x0, A(i, j), B(i, j));
        }
    const double t = 1e-15;
    EXPECT_CLOSE(pdfg1_(X, A, B), g, within::ofwant(t));
    EXPECT_CLOSE(pdfg1_(x, A, B), gc, within::ofwant(t));
    EXPECT_CLOSE(pdfg1_(x0, A, B), g0, within::ofwant(t));
    EXPECT_CLOSE(pdfig1_(X, A, B), ig, within::ofwant(t));
    EXPECT_CLOSE(pdfig1vmm_(x, A, B), igc, within::ofwant(t));
    EXPECT_CLOSE(pdfig1_(x0, A, B), ig0, within::ofwant(t));
    // Column 1 of X, A and B together, so column 1 of the references built above is the expected
    // answer.
    const arma::vec a = A.col(1), b = B.col(1), xv = X.col(1);
    EXPECT_CLOSE(pdfg1_(xv, a, b), g.col(1), within::ofwant(t));
    EXPECT_CLOSE(pdfig1vvv_(xv, a, b), ig.col(1), within::ofwant(t));
    EXPECT_CLOSE(pdfg1_(x0, a, b), g0.col(1), within::ofwant(t));
    EXPECT_CLOSE(pdfig1_(x0, a, b), ig0.col(1), within::ofwant(t));
    EXPECT_CLOSE(pdfg1r_(x0, A.row(1), B.row(1)), g0.row(1), within::ofwant(t));
    EXPECT_CLOSE(pdfig1r_(x0, A.row(1), B.row(1)), ig0.row(1), within::ofwant(t));
}

// At x = 0 the term (a-1) log x decides: shape 2 gives -inf, shape 0.5 gives -0.5 * -inf = +inf,
// and shape 1 gives 0 * -inf, which is NaN.
TEST(GammaDensity, IeeeEdges) {
    EXPECT_EQ(pdfg1_(0.0, 2.0, 1.0), -inf);
    EXPECT_TRUE(std::isnan(pdfg1_(0.0, 1.0, 1.0)));
    EXPECT_EQ(pdfg1_(0.0, 0.5, 1.0), inf);
    EXPECT_TRUE(std::isnan(pdfg1_(-1.0, 2.0, 1.0)));
    // For the inverse gamma -(a+1) log 0 is +inf and -b/0 is -inf, and their sum is NaN.
    EXPECT_TRUE(std::isnan(pdfig1_(0.0, 2.0, 1.0)));
    EXPECT_TRUE(std::isnan(pdfig1_(-1.0, 2.0, 1.0)));
    // A zero rate makes a log b equal to -inf while every other term is finite.
    EXPECT_EQ(pdfg1_(1.0, 2.0, 0.0), -inf);
    EXPECT_EQ(pdfig1_(1.0, 2.0, 0.0), -inf);
}

// Shape against rate is checked before x, as the first case shows, where x and b agree and a does
// not. When x is at fault the rate is named first, and a column x appears with the column count of
// the matrices, 3x2.
TEST(GammaDensity, SizeErrorsInOrder) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    const arma::vec v3(3, arma::fill::ones), v2(2, arma::fill::ones);
    const arma::mat m22(2, 2, arma::fill::ones), m23(2, 3, arma::fill::ones);
    const Case cases[] = {
        {"gamma a vs b", thrown<std::logic_error>([&] { pdfg1_(v3, v2, v3); }),
         "element-wise multiplication: incompatible matrix dimensions: 2x1 and 3x1"},
        {"gamma x vs b", thrown<std::logic_error>([&] { pdfg1_(v3, v2, v2); }),
         "element-wise multiplication: incompatible matrix dimensions: 2x1 and 3x1"},
        {"inverse gamma x vs b", thrown<std::logic_error>([&] { pdfig1vvv_(v3, v2, v2); }),
         "element-wise division: incompatible matrix dimensions: 2x1 and 3x1"},
        {"inverse gamma matrices", thrown<std::logic_error>([&] { pdfig1_(m23, m22, m22); }),
         "element-wise division: incompatible matrix dimensions: 2x2 and 2x3"},
        {"column x", thrown<std::logic_error>([&] { pdfg1_(v3, m22, m22); }),
         "element-wise multiplication: incompatible matrix dimensions: 2x2 and 3x2"},
        {"column x, inverse gamma", thrown<std::logic_error>([&] { pdfig1vmm_(v3, m22, m22); }),
         "element-wise division: incompatible matrix dimensions: 2x2 and 3x2"},
        {"row", thrown<std::logic_error>([&] { pdfg1r_(1.0, arma::rowvec(2), arma::rowvec(3)); }),
         "element-wise multiplication: incompatible matrix dimensions: 1x2 and 1x3"},
        {"dirichlet", thrown<std::logic_error>([&] { pdfdir_(v2, v3); }),
         "element-wise multiplication: incompatible matrix dimensions: 3x1 and 2x1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(DirichletDensity, Values) {
    const arma::vec x{0.2, 0.5, 0.3}, a{1.5, 2.0, 0.7};
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("a", Rcpp::wrap(a));
    EXPECT_NEAR(pdfdir_(x, a),
                rtest::num("lgamma(sum(a)) - sum(lgamma(a)) + sum((a - 1) * log(x))"), tol);
    // With both parameters 1 the density is uniform, and log Gamma(2) - 2 log Gamma(1) is 0.
    EXPECT_EQ(pdfdir_(arma::vec{0.5, 0.5}, arma::vec{1.0, 1.0}), 0.0);
    // On empty input the sums are 0, which leaves log Gamma(0) = +inf.
    EXPECT_EQ(pdfdir_(arma::vec(), arma::vec()), inf);
}

// s2 is a squared scale: R's dt is evaluated at (x - mu) / sqrt(s2), and -log(s2)/2 accounts for
// the change of variable.
TEST(StudentTDensity, MatchesR) {
    const arma::vec x{-4.0, -0.3, 0.0, 1.2, 25.0, 0.9}, mu{0.0, 0.5, 0.0, -1.0, 2.0, 0.9},
        s2{1.0, 0.25, 3.0, 9.0, 0.5, 2.0};
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("mu", Rcpp::wrap(mu));
    rtest::assign("s2", Rcpp::wrap(s2));
    for (double nu : {1.0, 3.5, 30.0}) {
        SCOPED_TRACE(nu);
        rtest::assign("nu", Rcpp::wrap(nu));
        const arma::vec want = r("dt((x - mu) / sqrt(s2), nu, log = TRUE) - 0.5 * log(s2)");
        arma::vec scalar(x.n_elem);
        for (arma::uword i = 0; i < x.n_elem; ++i) scalar(i) = pdft1_(x(i), mu(i), s2(i), nu);
        EXPECT_CLOSE(scalar, want, within::ofwant(tol));
        EXPECT_CLOSE(pdft1vvv_(x, mu, s2, nu), want, within::ofwant(tol));
        const arma::vec one = r("dt((x - mu) / sqrt(2), nu, log = TRUE) - 0.5 * log(2)");
        EXPECT_CLOSE(pdft1_(x, mu, 2.0, nu), one, within::ofwant(tol));
        EXPECT_CLOSE(pdft1vv_(x, mu, 2.0, nu), one, within::ofwant(tol));
        // pdft1v_ takes a single mean as well as a single squared scale.
        EXPECT_CLOSE(pdft1v_(x, 0.4, 2.0, nu), r("dt((x - 0.4) / sqrt(2), nu, log = TRUE) - 0.5 * log(2)"),
                     within::ofwant(tol));
    }
}

TEST(StudentTDensity, PropertiesAndEdges) {
    // One degree of freedom is the Cauchy density, whose log at the centre is -log(pi).
    EXPECT_NEAR(pdft1_(0.0, 0.0, 1.0, 1.0), -1.1447298858494002, 1e-15);
    // 3 and 1 are both at distance 1 from the mean 2, so the squared deviation, and with it the
    // result, is identical.
    EXPECT_EQ(pdft1_(3.0, 2.0, 1.7, 4.0), pdft1_(1.0, 2.0, 1.7, 4.0));
    // Doubling the deviation (0.6 to 1.2) and multiplying s2 by 4 leaves the standardized value
    // alone and halves the density, hence the -log 2.
    EXPECT_NEAR(pdft1_(2.0 + 2.0 * 0.6, 2.0, 4.0 * 1.3, 5.0),
                pdft1_(2.6, 2.0, 1.3, 5.0) - std::log(2.0), 1e-14);
    // The normalizing constant for nu = 5. At x = mu the kernel contributes nothing, so an entry
    // is this constant minus log(s2)/2, which is log 2 for s2 = 4.
    const double k0 = lngamma_(3.0) - lngamma_(2.5) - 0.5 * std::log(M_PI * 5.0);
    const arma::vec v =
        pdft1vvv_(arma::vec{1.0, 2.0}, arma::vec{1.0, 2.0}, arma::vec{1.0, 4.0}, 5.0);
    EXPECT_NEAR(v(0), k0, 1e-15);
    EXPECT_NEAR(v(1), k0 - std::log(2.0), 1e-15);
    EXPECT_TRUE(std::isnan(pdft1_(1.0, 0.0, 0.0, 3.0)));
    EXPECT_TRUE(std::isnan(pdft1_(0.0, 0.0, 0.0, 3.0)));
    EXPECT_TRUE(std::isnan(pdft1_(1.0, 0.0, -1.0, 3.0)));
    EXPECT_TRUE(std::isnan(pdft1_(1.0, 0.0, 1.0, 0.0)));
    EXPECT_EQ(pdft1_(arma::vec(), arma::vec(), 1.0, 3.0).n_elem, 0u);
    EXPECT_EQ(pdft1v_(arma::vec(), 0.0, 1.0, 3.0).n_elem, 0u);
}

// nu up to 1e300 against R's dt, whose constant and kernel come from
// Loader's bd0 and stirlerr, and, as nu grows, the normal density; the
// squared scale 1e10 at nu = 1e300 makes nu s2 overflow.
TEST(StudentTDensity, LargeDegreesOfFreedomMatchRAndTheNormal) {
    const arma::vec x{0.0, 0.7, -3.0, 12.0, 3e5}, mu{0.0, 0.2, 1.0, -2.0, 0.0},
        s2{1.0, 2.5, 0.04, 9.0, 1e10};
    rtest::assign("x", Rcpp::wrap(x));
    rtest::assign("mu", Rcpp::wrap(mu));
    rtest::assign("s2", Rcpp::wrap(s2));
    for (double nu : {1e5, 4e5, 1e7, 1e9, 1e12, 1e15, 1e16, 1e50, 1e300}) {
        SCOPED_TRACE(nu);
        rtest::assign("nu", Rcpp::wrap(nu));
        const arma::vec want = r("dt((x - mu) / sqrt(s2), nu, log = TRUE) - 0.5 * log(s2)");
        arma::vec scalar(x.n_elem);
        for (arma::uword i = 0; i < x.n_elem; ++i) scalar(i) = pdft1_(x(i), mu(i), s2(i), nu);
        EXPECT_CLOSE(scalar, want, within::abs(0x1p-29));
        EXPECT_CLOSE(pdft1vvv_(x, mu, s2, nu), want, within::abs(0x1p-29));
        // The forms with one squared scale get their own run; with v = 1e10 and nu = 1e300 the
        // product is beyond the largest double, about 1.8e308.
        for (double v : {2.5, 1e10}) {
            arma::vec one(x.n_elem), at0(x.n_elem);
            for (arma::uword i = 0; i < x.n_elem; ++i) {
                one(i) = pdft1_(x(i), mu(i), v, nu);
                at0(i) = pdft1_(x(i), 0.4, v, nu);
            }
            EXPECT_CLOSE(pdft1_(x, mu, v, nu), one, within::ofwant(1e-15));
            EXPECT_CLOSE(pdft1vv_(x, mu, v, nu), one, within::ofwant(1e-15));
            EXPECT_CLOSE(pdft1v_(x, 0.4, v, nu), at0, within::ofwant(1e-15));
        }
        // The gap to the normal density shrinks like z^4 / nu. The largest |z| here is 20, from x
        // = -3, mu = 1 and s2 = 0.04, so at nu = 1e50 the gap is far below rounding.
        if (nu >= 1e50) EXPECT_CLOSE(scalar, pdfnor1_(x, mu, s2), within::ofwant(1e-14));
    }
}

// As with the normal density, x minus mean is checked before the division by s2: the third call
// has both wrong and reports the subtraction.
TEST(StudentTDensity, SizeErrors) {
    const arma::vec v3(3, arma::fill::ones), v2(2, arma::fill::ones);
    const std::string sub = "subtraction: incompatible matrix dimensions: 3x1 and 2x1";
    EXPECT_ERROR(pdft1_(v3, v2, 1.0, 3.0), std::logic_error, sub);
    EXPECT_ERROR(pdft1vv_(v3, v2, 1.0, 3.0), std::logic_error, sub);
    EXPECT_ERROR(pdft1vvv_(v3, v2, v2, 3.0), std::logic_error, sub);
    EXPECT_ERROR(pdft1vvv_(v3, v3, v2, 3.0), std::logic_error,
                 "element-wise division: incompatible matrix dimensions: 3x1 and 2x1");
}
