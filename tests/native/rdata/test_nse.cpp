/*
 * Checks the numerical standard error functions margnse_ and margmhnse_, where each matrix row is
 * a series and each column a sweep, and the sum kv::logmargsum. The standard errors are compared
 * first with hand-computed values, then with a reference written in R, and then under scaled,
 * constant and zero rows. margmhnse_ also takes one sign per row, and with all signs 1 it must
 * agree with margnse_. The last cases fix which lags and sign lengths raise an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"
#include "toolkit/reductions.h"

namespace {

// Three positive series of 300 sweeps, the second autocorrelated.
arma::mat series() {
    // The exponential keeps each entry positive, and so does the recursive filter, so no row mean
    // that the estimate divides by is zero.
    return rtest::mat(R"(
        set.seed(11)
        M <- exp(matrix(rnorm(3 * 300), 3) + c(0, 2, -1))
        M[2, ] <- stats::filter(M[2, ], 0.6, "recursive")
        M
    )");
}

}  // namespace

TEST(Nse, WorkedCases) {
    // For a at L = 0 the mean is 2 and the deviations are -1 and 1, so the variance 1 over 2
    // sweeps times (1/2)^2 gives 0.125 under the root.
    const arma::mat a = {{1, 3}}, b = {{1, 2, 3}}, ab = {{1, 3}, {3, 1}};
    const struct {
        const arma::mat* M;
        int L;
        double want;
    } cases[] = {
        {&a, 0, std::sqrt(0.125)}, {&a, 1, 0.25},  // lag 1 enters twice with weight 1/2
        {&b, 0, std::sqrt(1.0 / 18)}, {&b, 1, std::sqrt(1.0 / 18)}, {&b, 2, std::sqrt(1.0 / 27)},
        {&b, -3, std::sqrt(1.0 / 18)},  // no lag pass
        {&ab, 1, 0.0},                  // the two series cancel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.M->n_cols) + " columns, L = " + std::to_string(c.L));
        EXPECT_NEAR(margnse_(*c.M, c.L), c.want, 1e-15);
        EXPECT_NEAR(margmhnse_(*c.M, arma::Col<int>(c.M->n_rows, arma::fill::ones), c.L), c.want, 1e-15);
    }
    // The sign -1 turns the cancelling second series into a copy of the first, doubling the 0.25
    // of a single row.
    EXPECT_NEAR(margmhnse_(ab, {1, -1}, 1), 0.5, 1e-15);
}

TEST(Nse, MatchesKernelEstimateInR) {
    // The lag weights fall linearly as 1 - i / (L + 1). Gi is added with its transpose because a
    // lagged cross-product between different rows is not symmetric.
    rtest::eval(R"(
        nse_ref <- function(M, L, s = rep(1, nrow(M))) {
            G <- ncol(M); m <- rowMeans(M); X <- M - m
            Om <- X %*% t(X) / G
            for (i in seq_len(L)) {
                Gi <- X[, (i + 1):G, drop = FALSE] %*% t(X[, 1:(G - i), drop = FALSE]) / G
                Om <- Om + (1 - i / (L + 1)) * (Gi + t(Gi))
            }
            g <- s / m
            sqrt(drop(t(g) %*% (Om / G) %*% g))
        }
    )");
    const arma::mat M = series();
    // With 300 sweeps, 299 is the largest usable lag: one pair of columns is left.
    for (int L : {0, 1, 20, 299}) {
        SCOPED_TRACE(L);
        const std::string l = std::to_string(L);
        const double want = rtest::num("nse_ref(M, " + l + ")");
        EXPECT_NEAR(margnse_(M, L), want, 1e-12 * want);
        const double wantmh = rtest::num("nse_ref(M, " + l + ", c(1, -1, 1))");
        EXPECT_NEAR(margmhnse_(M, {1, -1, 1}, L), wantmh, 1e-12 * wantmh);
    }
}

TEST(Nse, InvarianceAndDegenerateRows) {
    const arma::mat M = series();
    const double base = margnse_(M, 20);
    arma::mat scaled = M;
    // The factor cancels because deviations are divided by the row's own mean.
    scaled.row(1) *= 1e-30;  // rows may carry any positive factor
    EXPECT_NEAR(margnse_(scaled, 20), base, 1e-12 * base);

    // A constant row has no deviations, so it adds nothing beyond rounding.
    arma::mat withconst = arma::join_cols(M, arma::rowvec(M.n_cols, arma::fill::value(0.7)));
    EXPECT_NEAR(margnse_(withconst, 20), base, 1e-12 * base);

    // A zero row has mean 0, and its 0/0 term turns the whole result into NaN.
    arma::mat withzero = arma::join_cols(M, arma::rowvec(M.n_cols, arma::fill::zeros));
    EXPECT_TRUE(std::isnan(margnse_(withzero, 20)));
}

// The stated expression stands while the terms stay within 2^22 in
// magnitude (bitwise, rounding and all); beyond, the exact sum; infinite or
// NaN terms keep the stated IEEE result.
TEST(Nse, LogMarginalSumKeepsTheStatedFormUnlessTermsCancel) {
    const double a = -30.1, b = 12.7, c = -4.2;
    // Doubles near 13.2 are about 1.8e-15 apart, so adding 1e-15 moves the value by one step and
    // tells it from the plain sum.
    const double stated = (a + b) - c + 1e-15;  // a stated value that rounds its own way
    EXPECT_EQ(kv::logmargsum(stated, {a, b, -c}), stated);
    EXPECT_EQ(kv::logmargsum(stated, {a, 2e6, -2e6}), stated);
    const double big = -1.6e31;
    // Added left to right in doubles, a and b would vanish beside big and leave 4.2 instead of
    // -13.2. The first argument 0.0 shows that the stated value is not returned here.
    EXPECT_EQ(kv::logmargsum(0.0, {a, big, b, -big, -c}), kv::exactsum({a, b, -c}));
    EXPECT_EQ(kv::logmargsum(0.0, {a, 5e6, -5e6}), a);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(kv::logmargsum(-inf, {a, -inf, b}), -inf);
    EXPECT_TRUE(std::isnan(kv::logmargsum(std::nan(""), {a, std::nan(""), big, -big})));
}

TEST(Nse, Errors) {
    const std::string submat = "Mat::submat(): indices out of bounds or incorrectly used";
    EXPECT_ERROR(margnse_(arma::mat{{1, 3}}, 2), std::exception, submat);
    EXPECT_THROW(margnse_(arma::mat{{1, 3}}, 2), std::out_of_range);
    // the callers' bandwidth needs more than 20 sweeps
    EXPECT_ERROR(margnse_(arma::mat(2, 20, arma::fill::ones), 20), std::exception, submat);
    // 21 sweeps leave exactly one pair of columns at lag 20.
    EXPECT_NO_THROW(margnse_(arma::mat(2, 21, arma::fill::ones), 20));
    // 30 sweeps are enough for lag 20, so only the three signs against two rows can raise the
    // error.
    EXPECT_ERROR(margmhnse_(arma::mat(2, 30, arma::fill::randu), {1, -1, 1}, 20), std::exception,
                 "element-wise multiplication: incompatible matrix dimensions: 3x1 and 2x1");
}
