/*
 * Tests log densities of a normal distribution restricted to an interval or a half line: the
 * normal log density minus the log of the mass between the bounds. Points are copied into R as
 * columns, and R's values are compared with the vector, matrix and scalar forms. Ordinary points
 * use differences of distribution values; far in the tails, where such a difference rounds to 0,
 * the reference works with logs of tail probabilities. The remaining tests fix the results for
 * degenerate bounds and the order in which argument sizes are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::inf;
using dtest::nan_;

namespace {

const double lnorm0 = -0.9189385332046727;

// Points (x, mean, variance, a, b), means and variances on large ranges too.
const arma::mat points = {
    {0.3, 0.0, 1.0, -1.0, 2.0},     {-2.5, 1.0, 4.0, -3.0, 0.5},
    {1200.0, 1000.0, 2.5e4, 900.0, 1500.0}, {-0.02, 0.01, 1e-4, -0.05, 0.0},
    {3.0, 0.0, 1.0, 2.5, 6.0},      {5.0, 0.0, 1.0, -1.0, 1.0},  // x outside [a, b]
    {-7.0, -4.0, 9.0, -30.0, -8.0}, {2e5, -1e5, 1e10, -5e5, 3e5},
};

// R's values at the points held in R's matrix P (one point per row).
arma::vec r(const char* code) { return rtest::vec(code); }

// R's normal functions take a standard deviation, so the variances are rooted here. The code
// passed to r() reads these variables, so this has to run first, and a later call replaces the
// points.
void put_points(const arma::mat& P) {
    rtest::assign("P", Rcpp::wrap(P));
    rtest::eval("x <- P[, 1]; m <- P[, 2]; s <- sqrt(P[, 3]); a <- P[, 4]; b <- P[, 5]");
}

arma::vec column(const arma::mat& P, arma::uword j) { return P.col(j); }

}  // namespace

TEST(TruncNormalDensity, MatchesROnTheNaturalScale) {
    put_points(points);
    // For the first point the mass is 0.977 - 0.159 = 0.819 and the normal log density -0.964, so
    // the result is -0.964 + 0.200 = -0.764.
    const arma::vec ab = r("dnorm(x, m, s, log = TRUE) - log(pnorm(b, m, s) - pnorm(a, m, s))");
    const arma::vec na = r("dnorm(x, m, s, log = TRUE) - log(pnorm(b, m, s))");
    const arma::vec an = r("dnorm(x, m, s, log = TRUE) - log(1 - pnorm(a, m, s))");
    const arma::vec x = column(points, 0), m = column(points, 1), v = column(points, 2),
                    a = column(points, 3), b = column(points, 4);
    EXPECT_CLOSE(pdfnor1ab_(x, m, v, a, b), ab, within::ofwant(1e-13));
    EXPECT_CLOSE(pdfnor1na_(x, m, v, b), na, within::ofwant(1e-13));
    EXPECT_CLOSE(pdfnor1an_(x, m, v, a), an, within::ofwant(1e-13));
    for (arma::uword i = 0; i < x.n_elem; ++i) {
        // The tolerance is multiplied by the size of the expected value, which makes it a relative
        // one, as the results differ in magnitude from point to point.
        EXPECT_NEAR(pdfnor1ab_(x(i), m(i), v(i), a(i), b(i)), ab(i), 1e-13 * std::abs(ab(i))) << i;
        EXPECT_NEAR(pdfnor1na_(x(i), m(i), v(i), b(i)), na(i), 1e-13 * std::abs(na(i))) << i;
        EXPECT_NEAR(pdfnor1an_(x(i), m(i), v(i), a(i)), an(i), 1e-13 * std::abs(an(i))) << i;
    }
    // the matrix forms are element-wise: the points as a 4 x 2 matrix
    const arma::mat X = arma::reshape(x, 4, 2), M = arma::reshape(m, 4, 2),
                    V = arma::reshape(v, 4, 2), A = arma::reshape(a, 4, 2),
                    B = arma::reshape(b, 4, 2);
    EXPECT_CLOSE(pdfnor1ab_(X, M, V, A, B), arma::reshape(ab, 4, 2), within::ofwant(1e-13));
    EXPECT_CLOSE(pdfnor1na_(X, M, V, B), arma::reshape(na, 4, 2), within::ofwant(1e-13));
    EXPECT_CLOSE(pdfnor1an_(X, M, V, A), arma::reshape(an, 4, 2), within::ofwant(1e-13));
}

TEST(TruncNormalDensity, FarTailsAreFiniteAndMatchRsLogScale) {
    // Bounds 40 or more standard deviations from the mean, where Phi is 0 or
    // 1 in double precision and the mass of the interval rounds to 0.
    const arma::mat far = {
        {-1.0, 2.0, 0.25, -20.0, -18.0},   // a, b: 44 and 40 sd below
        {60.0, 10.0, 1.0, 50.0, 51.0},     // 40 and 41 sd above
        {1e4, -2e3, 9e4, 1.2e4, 1.5e4},    // 46.7 and 56.7 sd above
        {0.0, 0.0, 1.0, 40.0, inf},        // upper tail alone
        {0.0, 0.0, 1.0, -inf, -40.0},      // lower tail alone
    };
    put_points(far);
    // The log of a difference of two tails is built by factoring out the larger: log(Q(a) - Q(b))
    // = log Q(a) + log(1 - Q(b)/Q(a)), with expm1 to keep digits when the ratio is near 1. The
    // tail on the bounds' own side of the mean is used, because the other is close to 1. An
    // infinite bound makes the ratio 0 and leaves a single tail.
    rtest::eval(
        "lQ <- function(q) pnorm(q, m, s, lower.tail = FALSE, log.p = TRUE);"
        "lF <- function(q) pnorm(q, m, s, log.p = TRUE);"
        "d <- dnorm(x, m, s, log = TRUE);"
        "ab <- d - ifelse(a > m, lQ(a) + log(-expm1(lQ(b) - lQ(a))),"
        "                 lF(b) + log(-expm1(lF(a) - lF(b))));"
        "na <- d - lF(m - 40 * s); an <- d - lQ(m + 40 * s)");
    const arma::vec x = column(far, 0), m = column(far, 1), v = column(far, 2),
                    a = column(far, 3), b = column(far, 4);
    const arma::vec sd = arma::sqrt(v), ab = r("ab"), na = r("na"), an = r("an");
    // The one-sided forms get their own bounds, each 40 sd out on the side where the remaining
    // mass is tiny. The log of that mass is about -804.6, so a point at the mean of a unit normal
    // has a log density near +803.7.
    const arma::vec below = m - 40.0 * sd, above = m + 40.0 * sd;
    const arma::vec got[] = {pdfnor1ab_(x, m, v, a, b), pdfnor1na_(x, m, v, below),
                             pdfnor1an_(x, m, v, above)};
    const arma::vec* want[] = {&ab, &na, &an};
    for (int k = 0; k < 3; ++k) {
        // A mass that had been rounded to 0 would show up here as an infinite log density.
        EXPECT_TRUE(got[k].is_finite()) << k;
        for (arma::uword i = 0; i < x.n_elem; ++i) {
            EXPECT_NEAR(got[k](i), (*want[k])(i), 1e-10) << k << " " << i;
            // the scalar forms agree
            const double s = k == 0   ? pdfnor1ab_(x(i), m(i), v(i), a(i), b(i))
                             : k == 1 ? pdfnor1na_(x(i), m(i), v(i), below(i))
                                      : pdfnor1an_(x(i), m(i), v(i), above(i));
            EXPECT_NEAR(s, (*want[k])(i), 1e-10) << k << " " << i;
        }
    }
    // The conversions to arma::mat select the matrix overload, so the tail handling is tested
    // there too.
    EXPECT_CLOSE(pdfnor1ab_(arma::mat(x), arma::mat(m), arma::mat(v), arma::mat(a), arma::mat(b)), ab,
                 within::ofwant(1e-13));
    // just short of rounding, the difference of distribution values is kept
    EXPECT_NEAR(pdfnor1an_(0.0, 0.0, 1.0, 8.0), rtest::num("dnorm(0, log = TRUE) - log(1 - pnorm(8))"),
                1e-12);
}

TEST(TruncNormalDensity, Edges) {
    // Half of the mass lies on each side of the mean, and subtracting log(1/2) adds log 2 to the
    // untruncated density.
    const double half = std::log(2.0);
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"whole line", pdfnor1ab_(0.0, 0.0, 1.0, -inf, inf), lnorm0},
        {"below the mean", pdfnor1na_(1.7, 0.0, 1.0, 0.0), pdfnor1_(1.7, 0.0, 1.0) + half},
        {"above the mean", pdfnor1an_(1.7, 0.0, 1.0, 0.0), pdfnor1_(1.7, 0.0, 1.0) + half},
        {"above the mean, x below", pdfnor1an_(-2.0, 0.0, 1.0, 0.0), pdfnor1_(-2.0, 0.0, 1.0) + half},
        {"b = +inf", pdfnor1na_(3.0, 1.0, 2.0, inf), pdfnor1_(3.0, 1.0, 2.0)},
        {"a = -inf", pdfnor1an_(3.0, 1.0, 2.0, -inf), pdfnor1_(3.0, 1.0, 2.0)},
        {"a = b", pdfnor1ab_(0.5, 0.0, 1.0, 0.5, 0.5), inf},
        {"a = b far out", pdfnor1ab_(0.5, 0.0, 1.0, 45.0, 45.0), inf},
    };
    // An empty interval has mass 0 and gives +inf. Exact equality accepts that, whereas a
    // tolerance check would form inf - inf, which is NaN.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Reversed bounds give a negative mass, whose log is NaN.
    EXPECT_TRUE(std::isnan(pdfnor1ab_(0.0, 0.0, 1.0, 1.0, -1.0)));    // a > b
    // Both distribution values round to 1 here, so their difference is 0 as for a = b; the order
    // of the bounds still has to be noticed, or the result would be +inf.
    EXPECT_TRUE(std::isnan(pdfnor1ab_(0.0, 0.0, 1.0, 41.0, 40.0)));   // a > b, far out
    EXPECT_TRUE(std::isnan(pdfnor1ab_(0.0, 0.0, 0.0, -1.0, 1.0)));    // zero variance
    EXPECT_TRUE(std::isnan(pdfnor1na_(0.0, 0.0, 0.0, 1.0)));
    EXPECT_TRUE(std::isnan(pdfnor1an_(0.0, 0.0, nan_, 1.0)));
    EXPECT_TRUE(std::isnan(pdfnor1ab_(0.0, 0.0, 1.0, nan_, 1.0)));
    // x outside the interval: the same formula, not -inf
    EXPECT_TRUE(std::isfinite(pdfnor1ab_(5.0, 0.0, 1.0, -1.0, 1.0)));
    // Combines both difficulties: x lies below the bound, and the mass above 45 sd is too small
    // for 1 minus a distribution value.
    EXPECT_TRUE(std::isfinite(pdfnor1an_(-60.0, 0.0, 1.0, 45.0)));
    // Empty input gives an empty result, not an error.
    EXPECT_EQ(pdfnor1na_(arma::vec(), arma::vec(), arma::vec(), arma::vec()).n_elem, 0u);
}

TEST(TruncNormalDensity, SizeErrorsInOrder) {
    // Three different lengths let the message tell which argument was caught. With a of length 4
    // and b of length 2 against a mean of length 3, the text names 2x1, so b is subtracted before
    // a.
    const arma::vec v3(3, arma::fill::ones), v2(2, arma::fill::ones), v4(4, arma::fill::ones);
    const arma::mat M(2, 2, arma::fill::ones), N(2, 3, arma::fill::ones);
    // The sequence these cases establish is x minus mean, division by the variance, then the
    // bounds minus the mean. The last case gives the variance and the bounds the same wrong shape,
    // and the division is the one reported.
    struct Case {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"x vs mean", thrown<std::logic_error>([&] { pdfnor1ab_(v3, v2, v3, v3, v3); }),
         "subtraction: incompatible matrix dimensions: 3x1 and 2x1"},
        {"variance", thrown<std::logic_error>([&] { pdfnor1na_(v3, v3, v2, v3); }),
         "element-wise division: incompatible matrix dimensions: 3x1 and 2x1"},
        {"b before a", thrown<std::logic_error>([&] { pdfnor1ab_(v3, v3, v3, v4, v2); }),
         "subtraction: incompatible matrix dimensions: 2x1 and 3x1"},
        {"a", thrown<std::logic_error>([&] { pdfnor1ab_(v3, v3, v3, v4, v3); }),
         "subtraction: incompatible matrix dimensions: 4x1 and 3x1"},
        {"upper bound", thrown<std::logic_error>([&] { pdfnor1na_(v3, v3, v3, v2); }),
         "subtraction: incompatible matrix dimensions: 2x1 and 3x1"},
        {"lower bound", thrown<std::logic_error>([&] { pdfnor1an_(v3, v3, v3, v4); }),
         "subtraction: incompatible matrix dimensions: 4x1 and 3x1"},
        {"matrix bound", thrown<std::logic_error>([&] { pdfnor1an_(M, M, M, N); }),
         "subtraction: incompatible matrix dimensions: 2x3 and 2x2"},
        {"matrix variance before bound",
         thrown<std::logic_error>([&] { pdfnor1ab_(M, M, N, N, N); }),
         "element-wise division: incompatible matrix dimensions: 2x2 and 2x3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}
