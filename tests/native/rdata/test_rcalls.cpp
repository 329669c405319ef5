/*
 * Checks the C++ functions that hand their work to R's mean, sd, quantile and qt and to coda,
 * mostly by making the same call directly in R. Other tests fix where the R functions are looked
 * up and how R errors arrive as C++ exceptions. The tests share one R session, so variables set in
 * one eval are read by later ones, and a test that masks functions or detaches a package has to
 * restore the session before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "close.h"
#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"

namespace {

// Draws of an AR(1) chain, rows = draws, so that effective sizes differ
// from the number of draws.
void make_draws() {
    // The coefficients are 0.3, 0.6 and 0.9, so dependence grows from column to column.
    rtest::eval("set.seed(42); X <- matrix(0, 1000, 3);"
                "for (j in 1:3) X[, j] <- stats::filter(rnorm(1000), 0.3 * j, 'recursive')");
}

}  // namespace

TEST(RCalls, MomentsMatchRAndIgnoreMissingValues) {
    arma::vec x = rtest::vec("c(1, NA, 3)");
    EXPECT_EQ(meancna_(x), 2.0);
    // The values left are 1 and 3 with mean 2: squared deviations sum to 2, and the divisor n - 1
    // is 1.
    EXPECT_EQ(sdcna_(x), std::sqrt(2.0));

    // The indices count down the columns of ten rows: 2, 17 and 40 fall in columns 1, 2 and 4, so
    // column 3 stays complete as a control.
    rtest::eval("set.seed(3); M <- matrix(rnorm(40), 10, 4); M[c(2, 17, 40)] <- NA");
    arma::mat M = rtest::mat("M");
    EXPECT_SAME(meanmatcna_(M), rtest::vec("apply(M, 2, mean, na.rm = TRUE)"));
    EXPECT_SAME(sdmatcna_(M), rtest::vec("apply(M, 2, sd, na.rm = TRUE)"));
    // No columns must give an empty vector, not an error.
    EXPECT_EQ(meanmatcna_(arma::mat(3, 0)).n_elem, 0u);
}

TEST(RCalls, QuantilesMatchR) {
    // The variables x, xna and p stay in the R session and are used by the expressions further
    // down.
    rtest::eval("set.seed(5); x <- rnorm(101); xna <- c(x, NA); p <- c(0.5, 0.025, 0.975)");
    arma::vec x = rtest::vec("x"), xna = rtest::vec("xna"), p = rtest::vec("p");
    arma::vec want = rtest::vec("quantile(x, p)");
    EXPECT_SAME(quantile_(x, p), want);
    EXPECT_SAME(quantile_(xna, p), want);  // the NA is removed
    EXPECT_EQ(quantiles_(x, 0.3), rtest::num("quantile(x, 0.3)"));
    // The first entry of p is 0.5, so the first quantile is the median.
    EXPECT_EQ(quantile_(x, p)(0), rtest::num("median(x)"));

    rtest::eval("set.seed(6); M <- matrix(rexp(400), 100, 4)");
    arma::mat Q = quantilem_(rtest::mat("M"), p);
    // R's apply puts probabilities in rows; the function returns one row per column of M, hence
    // the transpose.
    EXPECT_SAME(Q, rtest::mat("t(apply(M, 2, quantile, p))"));
    EXPECT_EQ(Q.n_rows, 4u);
    EXPECT_EQ(Q.n_cols, 3u);

    // probability grids of the tables
    const struct {
        // A grid of n rows has the ends 0 and 1 and n - 2 points between them, from 0.1 to 0.9 in
        // equal steps. For n = 11 that is 9 points with step 0.1; for n = 3 the single inner point
        // is 0.9.
        int n;
        const char* probs;
    } grids[] = {{3, "c(0, 0.9, 1)"}, {4, "c(0, 0.1, 0.9, 1)"}, {11, "c(0, seq(0.1, 0.9, length.out = 9), 1)"}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.n);
        // Column one holds the probabilities and column two the quantiles, with the NA in xna
        // removed.
        arma::mat want = rtest::mat(std::string("q <- ") + g.probs + "; cbind(q, quantile(xna, q, na.rm = TRUE))");
        EXPECT_SAME(quantile1_(xna, g.n), want);
        EXPECT_SAME(quantile0_(xna, g.n), want);
    }
}

TEST(RCalls, StudentQuantilesAreLocationScaleShifts) {
    arma::vec p = {0.5, 0.025, 0.975};
    // Each location and scale pair fills a row and each probability a column; 7.5 shows that the
    // degrees of freedom need not be whole.
    arma::mat T = qtgv_({0, 10}, {1, 2}, 7.5, p);
    EXPECT_SAME(T,
                rtest::mat("rbind(0 + 1 * qt(c(0.5, 0.025, 0.975), 7.5),"
                           "      10 + 2 * qt(c(0.5, 0.025, 0.975), 7.5))"));
    // The median of a t distribution is 0, so only the locations remain, as a 2 x 1 matrix.
    EXPECT_SAME(qtgv_({0, 10}, {1, 2}, 1e8, {0.5}), arma::mat(arma::vec{0, 10}));
    EXPECT_SAME(qtg_(-1, 3, 4, p), rtest::vec("-1 + 3 * qt(c(0.5, 0.025, 0.975), 4)"));
}

TEST(RCalls, CodaEffectiveSizeAndMcmcObjects) {
    make_draws();
    arma::mat X = rtest::mat("X");
    // The inefficiency factor is the number of draws over the effective size, so it exceeds 1 when
    // positive dependence shrinks the latter.
    EXPECT_SAME(ineff_(X), rtest::vec("nrow(X) / coda::effectiveSize(X)"));
    EXPECT_TRUE(arma::all(ineff_(X) > 1.0));  // autocorrelated chains

    // Orientation differs: ineff_ takes draws in rows, while mcmc_ takes parameters in rows and
    // returns the transposed matrix.
    arma::mat D = X.t();  // parameters x draws
    rtest::assign("m", mcmc_(D));
    EXPECT_EQ(rtest::num("identical(m, coda::mcmc(X, start = 1L, end = 1000L, thin = 1L))"), 1);
    EXPECT_EQ(rtest::num("identical(dim(m), c(1000L, 3L)) && identical(coda::mcpar(m), c(1, 1000, 1))"), 1);
}

TEST(RCalls, FunctionsComeFromThePackagesNotTheGlobalEnvironment) {
    // The global environment comes first on R's search path, so any function found by a plain
    // lookup from there would stop with 'masked'.
    rtest::eval("mean <- sd <- quantile <- qt <- effectiveSize <- mcmc <- function(...) stop('masked')");
    make_draws();
    EXPECT_EQ(meancna_({1, 2, 6}), 3.0);
    EXPECT_EQ(sdcna_({1, 2, 3}), 1.0);
    EXPECT_EQ(quantiles_({1, 2, 3}, 0.5), 2.0);
    EXPECT_NO_THROW(qtg_(0, 1, 3, {0.5}));
    EXPECT_NO_THROW(ineff_(rtest::mat("X")));
    EXPECT_NO_THROW(mcmc_(rtest::mat("t(X)")));
    // A failed EXPECT does not end the test, so this line is still reached; left in place, the
    // masks would break later tests in the session.
    rtest::eval("rm(mean, sd, quantile, qt, effectiveSize, mcmc)");
}

TEST(RCalls, RErrorsBecomeEvaluationErrors) {
    const arma::vec xna = {1, arma::datum::nan, 3};
    const std::string na = thrown([&] { quantiles_(xna, 0.5); });
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(na.rfind("Evaluation error: ", 0), 0u) << na;
    EXPECT_NE(na.find("missing values and NaN's not allowed if 'na.rm' is FALSE"), std::string::npos) << na;
    EXPECT_EQ(na.back(), '.');
    EXPECT_THROW(quantiles_(xna, 0.5), Rcpp::eval_error);
    EXPECT_THROW(quantile_({1, 2, 3}, {0.5, 1.5}), Rcpp::eval_error);
    // The same data pass here because quantile_ removes missing values and quantiles_ does not.
    EXPECT_NO_THROW(quantile_(xna, {0.5}));
}

TEST(RCalls, CodaNotAttachedIsAClearError) {
    rtest::eval("detach('package:coda')");
    const std::string want = "Cannot convert object to an environment: [type=character; target=ENVSXP].";
    const arma::mat X(50, 2, arma::fill::randu);
    EXPECT_ERROR(ineff_(X), std::exception, want);
    EXPECT_ERROR(mcmc_(X), std::exception, want);
    EXPECT_THROW(mcmc_(X), Rcpp::not_compatible);
    // Coda must be attached again for later tests. The next call then succeeds, which shows that
    // the package is looked up at call time and an earlier failure is not remembered.
    rtest::eval("suppressPackageStartupMessages(library(coda))");
    EXPECT_NO_THROW(ineff_(X));
}

TEST(RCalls, BadCountsAndSizes) {
    const arma::vec x = {1, 2, 3, 4};
    // With n = 2 the ends take both rows and no inner point is left, so the error comes from
    // Armadillo's index check; smaller n is refused earlier with std::invalid_argument.
    EXPECT_ERROR(quantile1_(x, 2), std::exception, "Col::rows(): indices out of bounds or incorrectly used");
    for (int n : {1, 0, -5}) {
        SCOPED_TRACE(n);
        EXPECT_THROW(quantile1_(x, n), std::invalid_argument);
        EXPECT_THROW(quantile0_(x, n), std::invalid_argument);
    }
    EXPECT_NE(thrown([&] { quantile1_(x, 1); }).find("n = 1"), std::string::npos);
    // The third location has no matching scale.
    EXPECT_ERROR(qtgv_({0, 1, 2}, {1, 1}, 5, {0.5}), std::exception, "Mat::operator(): index out of bounds");
}
