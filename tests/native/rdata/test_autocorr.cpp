/*
 * Compares lag correlations, lag regression slopes and a long-run covariance with hand-worked
 * values and with R's cor, lm and a plain R kernel. The matrix routines are checked against R
 * first, and the vector routines must then reproduce their columns. Variables set by one R
 * evaluation are read by later ones, so the evaluations in a test must keep their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"


namespace {

const std::string rows_error = "Col::rows(): indices out of bounds or incorrectly used";

}  // namespace

TEST(Autocorrelation, WorkedCases) {
    const double nan = std::nan("");
    // Entry l - 1 of cor and slope belongs to lag l. For x = 1, 2, 4, 8 at lag 1 the pairs (later,
    // earlier) are (2, 1), (4, 2), (8, 4), which gives slope 2 and correlation 1.
    struct Case {
        arma::vec x;
        int L;
        arma::vec cor, slope;
    } cases[] = {
        {{1, 2, 4, 8}, 1, {1}, {2}},             // y = 2 x_lag exactly
        {{1, -1, 1, -1}, 2, {-1, 1}, {-1, 1}},   // intercept 0 in both fits
        {{1, 2, 3, 4}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        EXPECT_CLOSE(autocor_(c.x, c.L), c.cor, within::ofwant(1e-14));
        EXPECT_CLOSE(autocorr_(c.x, c.L), c.slope, within::ofwant(1e-14));
    }
    // one-value pieces at lag n - 1: no variance, so no correlation
    const arma::vec r = autocor_(arma::vec{1, 2, 3, 4}, 3);
    EXPECT_CLOSE(r, (arma::vec{1, 1, nan}), within::ofwant(1e-14).nan_matches());
    // L = 0 leaves no rows but still one column per chain. The sizes also show the layouts:
    // gibbscor_ takes chains in rows, autocorrm_ in columns.
    EXPECT_EQ(arma::size(gibbscor_(arma::mat(3, 5, arma::fill::randu), 0)), arma::size(0, 3));
    EXPECT_EQ(arma::size(autocorrm_(arma::mat(5, 2, arma::fill::randu), 0)), arma::size(0, 2));
}

TEST(Autocorrelation, MatchesCorAndLmSlopes) {
    // Three chains on very different scales, one per row of X (draws in columns).
    const arma::mat X = rtest::mat(R"(
        set.seed(21); n <- 120
        X <- rbind(as.numeric(arima.sim(list(ar = 0.8), n)) * 1e3 + 5e4,
                   rnorm(n, -2, 1e-3), cumsum(rnorm(n)))
        X
    )");
    // Lag n - 2 = 118 is the largest that leaves two pairs, the fewest for which a correlation or
    // a fitted line exists.
    const int n = static_cast<int>(X.n_cols), L = n - 2;
    // X is still defined in the R session from the call above. For lag l the later values
    // x[-(1:l)] are the response and the first n - l values the regressor; swapping them would
    // keep the correlation but change the slope.
    rtest::eval(R"(
        lags <- function(x, L, f) sapply(seq_len(L), function(l) f(x[-(1:l)], x[1:(length(x) - l)]))
        slope <- function(y, z) unname(coef(lm(y ~ z))[2])
        cors <- sapply(1:3, function(i) lags(X[i, ], nrow(t(X)) - 2, cor))
        slopes <- sapply(1:3, function(i) lags(X[i, ], nrow(t(X)) - 2, slope))
    )");
    const arma::mat cors = rtest::mat("cors"), slopes = rtest::mat("slopes");
    const arma::mat C = gibbscor_(X, L), S = autocorrm_(X.t(), L);
    EXPECT_CLOSE(C, cors, within::ofwant(1e-10));
    EXPECT_CLOSE(S, slopes, within::ofwant(1e-9));
    for (arma::uword i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const arma::vec x = X.row(i).t();
        EXPECT_SAME(autocor_(x, L), C.col(i));
        EXPECT_SAME(autocorr_(x, L), S.col(i));
        // lag n - 1: one pair (x_{n-1}, x_0); the correlation is undefined and
        // the solve of the 1 x 2 system gives its minimum-norm solution
        const arma::vec c = autocor_(x, n - 1), s = autocorr_(x, n - 1);
        EXPECT_TRUE(std::isnan(c(n - 2)));
        // With y = x_{n-1} and z = x_0, the shortest (a, b) solving a + b z = y is y (1, z) / (1 +
        // z^2). For z = 2 and y = 3 the slope is 6 / 5 = 1.2. The tolerance scales with y / z, the
        // slope's size when z is large.
        EXPECT_NEAR(s(n - 2), x(n - 1) * x(0) / (1.0 + x(0) * x(0)),
                    1e-12 * std::abs(x(n - 1) / x(0)));
        // Asking for one more lag must leave the earlier lags unchanged.
        EXPECT_SAME(arma::vec(s.head(L)), S.col(i));
    }
    // the two estimates differ in general
    EXPECT_GT(std::abs(C(0, 2) - S(0, 2)), 1e-3);
}

TEST(Autocorrelation, LongRunCovarianceIsTheNseKernel) {
    const arma::mat M = rtest::mat(R"(
        set.seed(22); G <- 200
        M <- rbind(exp(rnorm(G)), 1e4 + 50 * as.numeric(arima.sim(list(ar = 0.5), G)),
                   runif(G, 2e-3, 3e-3))
        M
    )");
    // Every lag product is divided by G, not by its G - i pairs, and the last division by G turns
    // the long-run covariance into that of the row means.
    rtest::eval(R"(
        omega <- function(M, L) {
            G <- ncol(M); X <- M - rowMeans(M); Om <- X %*% t(X) / G
            for (i in seq_len(L)) {
                Gi <- X[, (i + 1):G, drop = FALSE] %*% t(X[, 1:(G - i), drop = FALSE]) / G
                Om <- Om + (1 - i / (L + 1)) * (Gi + t(Gi))
            }
            Om / G
        }
    )");
    // The lags run from none, where the loop adds nothing, to G - 1 = 199, the last with a pair of
    // draws.
    for (int L : {0, 1, 20, 199}) {
        SCOPED_TRACE(L);
        arma::vec m;
        const arma::mat Om = gibbsnw_(M, L, m);
        // Both sides are divided by the same number, the largest variance, because the rows of M
        // differ greatly in scale.
        EXPECT_CLOSE(Om / arma::abs(arma::diagvec(Om)).max(),
                     rtest::mat("omega(M, " + std::to_string(L) + ")") / arma::abs(arma::diagvec(Om)).max(),
                     within::ofwant(1e-12));
        EXPECT_CLOSE(m, arma::mean(M, 1), within::ofwant(1e-15));
        // 1 / m is the gradient of sum(log(m)), so the quadratic form is the delta-method variance
        // of that sum.
        const arma::vec g = 1.0 / m;
        EXPECT_NEAR(std::sqrt(arma::as_scalar(g.t() * Om * g)), margnse_(M, L),
                    1e-14 * margnse_(M, L));
    }
    arma::vec m;
    // The centred draws are -1 and 1, so the lag 0 term is 1 and the lag 1 term -1/2. With weight
    // 1/2, counted twice, this gives 1 - 1/2 = 0.5, and 0.5 / 2 = 0.25. Without lags it is 1 / 2 =
    // 0.5.
    EXPECT_NEAR(gibbsnw_(arma::mat{{1, 3}}, 1, m)(0, 0), 0.25, 1e-15);
    EXPECT_EQ(m(0), 2.0);
    EXPECT_NEAR(gibbsnw_(arma::mat{{1, 3}}, 0, m)(0, 0), 0.5, 1e-15);
}

TEST(Autocorrelation, LagsBeyondTheSeries) {
    const arma::vec x{1, 2, 3};
    EXPECT_ERROR(autocor_(x, 3), std::exception, rows_error);
    EXPECT_ERROR(autocorr_(x, 3), std::exception, rows_error);
    EXPECT_ERROR(autocor_(arma::vec{1}, 1), std::exception, rows_error);
    EXPECT_ERROR(autocorr_(arma::vec(), 1), std::exception, rows_error);
    // The four draws per chain allow lags up to 3, so lag 4 must fail in both layouts.
    const arma::mat X = arma::reshape(arma::square(arma::regspace(1.0, 8.0)), 4, 2);
    EXPECT_ERROR(gibbscor_(X.t(), 4), std::exception, rows_error);
    EXPECT_ERROR(autocorrm_(X, 4), std::exception, rows_error);
    EXPECT_THROW(autocor_(x, 3), std::out_of_range);
    arma::vec m;
    EXPECT_ERROR(gibbsnw_(arma::mat{{1, 3}}, 2, m), std::exception,
                 "Mat::submat(): indices out of bounds or incorrectly used");
}
