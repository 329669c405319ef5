/*
 * Checks the column reductions and the exact sum against R, hand-worked values and expected
 * errors. The first test draws its data in R under a fixed seed, pulls it over and compares the
 * result of each call with R's own function on the same data. The later tests need no reference
 * for most values: they pin empty and single-row input, integer wrap-around, NaN in extremes,
 * cancelling sums and error texts. The tests keep no C++ state between them, and each that uses
 * random data seeds R itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(Reductions, ColumnReductionsMatchR) {
    rtest::eval("set.seed(7); X <- matrix(rnorm(24), 6); Y <- matrix(rnorm(12), 6);"
                "x <- c(2.5, -1, 4, 0.5, 3)");
    arma::mat X = rtest::mat("X"), Y = rtest::mat("Y");
    arma::vec x = rtest::vec("x");
    EXPECT_CLOSE(sumc_(X), rtest::vec("colSums(X)"), within::rel(1e-13));
    EXPECT_CLOSE(meanc_(X), rtest::vec("colMeans(X)"), within::rel(1e-13));
    EXPECT_CLOSE(medianc_(X), rtest::vec("apply(X, 2, median)"), within::rel(1e-13));
    EXPECT_CLOSE(maxc_(X), rtest::vec("apply(X, 2, max)"), within::rel(1e-13));
    EXPECT_CLOSE(minc_(X), rtest::vec("apply(X, 2, min)"), within::rel(1e-13));
    EXPECT_CLOSE(stdc_(X), rtest::vec("apply(X, 2, sd)"), within::rel(1e-13));
    EXPECT_CLOSE(prodc_(X), rtest::mat("cbind(apply(X, 2, prod))"), within::rel(1e-13));
    EXPECT_CLOSE(cumsumc_(X), rtest::mat("apply(X, 2, cumsum)"), within::rel(1e-13));
    EXPECT_CLOSE(corr_(X, Y), rtest::mat("cor(X, Y)"), within::rel(1e-13));
    EXPECT_NEAR(sumc_(x), rtest::num("sum(x)"), 1e-14);
    // Equality can be exact here: with five values the median is the middle one, so no arithmetic
    // rounds it. The extremes below are exact for the same reason.
    EXPECT_EQ(medianc_(x), rtest::num("median(x)"));
    EXPECT_EQ(maxc_(x), 4.0);
    EXPECT_EQ(minc_(x), -1.0);
    EXPECT_NEAR(stdc1_(x), rtest::num("sd(x)"), 1e-14);
    EXPECT_CLOSE(cumsumc_(x), rtest::vec("cumsum(x)"), within::rel(1e-13));
    // a one-row argument is read as a column
    EXPECT_CLOSE(corr_(arma::mat(x.t()), arma::mat(arma::vec{1, 3, 2, 5, 4}.t())),
                 rtest::mat("cor(x, c(1, 3, 2, 5, 4))"), within::rel(1e-13));
}

TEST(Reductions, SmallCases) {
    EXPECT_EQ(medianc_(arma::vec{3, 1, 2}), 2.0);
    // An even count averages the two middle values: sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    EXPECT_EQ(medianc_(arma::vec{4, 1, 3, 2}), 2.5);
    EXPECT_CLOSE(medianc_(arma::mat{{1, 2}, {5, 2}, {3, 8}}), (arma::vec{3, 2}), within::rel(1e-13));
    // The divisor is n - 1: squared deviations from 2.5 add to 5, and sqrt(5 / 3) = 1.29099.
    EXPECT_DOUBLE_EQ(stdc1_(arma::vec{1, 2, 3, 4}), 1.2909944487358056);
    // One value leaves n - 1 = 0; the result is pinned to 0, where R's sd gives NA. The one-row
    // matrix below follows the same rule in each column.
    EXPECT_EQ(stdc1_(arma::vec{5}), 0.0);
    EXPECT_CLOSE(stdc_(arma::mat{{1, 2, 3}}), (arma::vec{0, 0, 0}), within::rel(1e-13));
    EXPECT_CLOSE(cumsumc_(arma::vec{1, 2, 3}), (arma::vec{1, 3, 6}), within::rel(1e-13));
    EXPECT_CLOSE(prodc_(arma::mat{{1, 3}, {2, 4}}), (arma::vec{2, 12}), within::rel(1e-13));
    EXPECT_EQ(sumc_(arma::vec()), 0.0);
    // Without rows each column still yields the empty product 1, or the empty sum 0 on the next
    // line.
    EXPECT_CLOSE(prodc_(arma::mat(0, 2)), (arma::vec{1, 1}), within::rel(1e-13));
    EXPECT_CLOSE(sumc_(arma::mat(0, 3)), (arma::vec{0, 0, 0}), within::rel(1e-13));
    EXPECT_EQ(corr_(arma::mat(3, 0), arma::mat(3, 2)).n_elem, 0u);
    EXPECT_EQ(corr_(arma::mat(), arma::mat()).n_elem, 0u);
    // a constant column correlates as NaN; a column with itself as 1
    rtest::eval("set.seed(3); Z <- cbind(rnorm(5), 1, rnorm(5))");
    arma::mat C = corr_(rtest::mat("Z"), rtest::mat("Z"));
    EXPECT_NEAR(C(0, 0), 1.0, 1e-14);
    EXPECT_NEAR(C(2, 2), 1.0, 1e-14);
    EXPECT_TRUE(std::isnan(C(1, 0)) && std::isnan(C(1, 1)) && std::isnan(C(2, 1)));
}

TEST(Reductions, IntegerSumsWrapAndExtremes) {
    // Integer sums wrap modulo 2^32: INT_MAX + 1 becomes INT_MIN, and INT_MAX + INT_MAX + 2 = 2^32
    // becomes 0.
    EXPECT_EQ(sumc_(arma::Col<int>{INT_MAX, 1}), INT_MIN);
    EXPECT_EQ(sumc_(arma::Col<int>{INT_MIN, -1}), INT_MAX);
    EXPECT_EQ(sumc_(arma::Col<int>{INT_MAX, INT_MAX, 2}), 0);
    EXPECT_EQ(sumc_(arma::Col<int>{-3, 5, 7}), 9);
    EXPECT_EQ(sumc_(arma::Col<int>()), 0);
    EXPECT_EQ(maxc_(arma::Col<int>{-3, 5, 7}), 7);
    EXPECT_EQ(minc_(arma::Col<int>{-3, 5, 7}), -3);
    EXPECT_EQ(maxc_(arma::Col<int>{INT_MIN}), INT_MIN);
    EXPECT_EQ(minc_(arma::Col<int>{INT_MAX}), INT_MAX);
}

TEST(Reductions, NaNHandlingOfExtremes) {
    EXPECT_EQ(maxc_(arma::vec{1, nan_, 3}), 3.0);
    EXPECT_EQ(minc_(arma::vec{nan_, 2, -1}), -1.0);
    // NaN is skipped, so when nothing else is left the result is the identity of the operation:
    // inf for the minimum, -inf for the maximum.
    EXPECT_EQ(minc_(arma::vec{nan_}), inf);
    EXPECT_EQ(maxc_(arma::vec{nan_, nan_}), -inf);
    EXPECT_CLOSE(maxc_(arma::mat{{nan_, 1}, {nan_, nan_}}), (arma::vec{-inf, 1}), within::rel(1e-13));
    EXPECT_CLOSE(minc_(arma::mat{{nan_, 1}, {nan_, nan_}}), (arma::vec{inf, 1}), within::rel(1e-13));
    // Two-argument form: a NaN on either side yields the other value, and two NaNs yield -inf.
    struct Pair { double a, b, want; };
    for (const Pair& p : {Pair{2, 5, 5}, Pair{5, 2, 5}, Pair{nan_, 5, 5}, Pair{5, nan_, 5},
                          Pair{nan_, nan_, -inf}, Pair{-inf, nan_, -inf}, Pair{-2, -7, -2}})
        EXPECT_EQ(maxc_(p.a, p.b), p.want) << p.a << ", " << p.b;
}

// Terms that cancel to far below their rounding, in any order: the sum of
// their exact values, against long double (exact for these) and Python-style
// cases of fsum.
TEST(Reductions, ExactSumKeepsWhatCancels) {
    EXPECT_EQ(kv::exactsum({}), 0.0);
    EXPECT_EQ(kv::exactsum({1e170, 1.5, -1e170, 2.25}), 3.75);
    EXPECT_EQ(kv::exactsum({-1e170, 2.25, 1.5, 1e170}), 3.75);
    EXPECT_EQ(kv::exactsum({1e100, 1.0, -1e100, 1e-100, 1e50, -1.0, -1e50}), 1e-100);
    // The double nearest 0.1 lies slightly above it, yet ten of them add exactly to a value that
    // rounds to 1. A running sum rounds at each step and ends just below 1.
    EXPECT_EQ(kv::exactsum({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), 1.0);
    // Each 2^-53 added alone to 1 is a tie that rounds back to 1; only their joint 2^-52 survives.
    EXPECT_EQ(kv::exactsum({1.0, 0x1p-53, 0x1p-53}), 1.0 + 0x1p-52);
    // Doubles near 3.25e16 are 4 apart, so 1.125 would vanish in a double sum and leave 0.5
    // instead of 1.625.
    const long double want = (long double)3.25e16 + 1.125 - 3.25e16 + 0.5;
    EXPECT_EQ(kv::exactsum({3.25e16, 1.125, -3.25e16, 0.5}), double(want));
    // the plain left-to-right sum of the first case loses everything
    EXPECT_NE(((1e170 + 1.5) + -1e170) + 2.25, 3.75);
}

TEST(Reductions, Errors) {
    EXPECT_ERROR(maxc_(arma::vec()), std::logic_error, "max(): object has no elements");
    EXPECT_ERROR(minc_(arma::vec()), std::logic_error, "min(): object has no elements");
    EXPECT_ERROR(maxc_(arma::Col<int>()), std::logic_error, "max(): object has no elements");
    EXPECT_ERROR(minc_(arma::Col<int>()), std::logic_error, "min(): object has no elements");
    EXPECT_ERROR(medianc_(arma::vec()), std::logic_error, "median(): object has no elements");
    // Unlike the extremes, which skip NaN, the median refuses it, even when only one column holds
    // it.
    EXPECT_ERROR(medianc_(arma::vec{1, nan_}), std::logic_error, "median(): detected NaN");
    EXPECT_ERROR(medianc_(arma::mat{{1, 2}, {nan_, 3}}), std::logic_error, "median(): detected NaN");
    // The message gives the first size transposed: the 3x2 argument appears as 2x3.
    EXPECT_ERROR(corr_(arma::mat(3, 2), arma::mat(4, 2)), std::logic_error,
                 "cor(): incompatible matrix dimensions: 2x3 and 4x2");
    // A matrix with columns but no rows fails with this text, not the "no elements" one of an
    // empty vector. Sums and products accept the same shape, as SmallCases shows.
    const char* const layout = "Mat::init(): requested size is not compatible with column vector layout";
    const arma::mat norows(0, 2);
    EXPECT_ERROR(maxc_(norows), std::logic_error, layout);
    EXPECT_ERROR(minc_(norows), std::logic_error, layout);
    EXPECT_ERROR(meanc_(norows), std::logic_error, layout);
    EXPECT_ERROR(medianc_(norows), std::logic_error, layout);
    EXPECT_ERROR(stdc_(norows), std::logic_error, layout);
}
