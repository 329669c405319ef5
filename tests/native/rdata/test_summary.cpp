/*
 * Checks the tables of posterior summaries: mean, standard deviation, median, lower and upper
 * quantile and, except in the per-column layout, an inefficiency factor. Some functions summarise
 * a matrix of draws and are compared with R and coda; the others start from the parameters of a
 * multivariate t or an inverse gamma distribution. Expected tables are built in R from variables
 * that the test has just left in the session, so the data must be created before the expected
 * value is evaluated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "rdata/rdata.h"
#include "rsession.h"

namespace {

// Three autocorrelated chains of 1000 draws, parameters in rows.
arma::mat chains() {
    // Inside t(), sapply returns one chain per column; the transpose puts parameters in rows, as
    // summary_ expects.
    return rtest::mat(R"(
        set.seed(21)
        D <- t(sapply(c(0.2, 0.5, 0.8), function(a) 3 + stats::filter(rnorm(1000), a, "recursive")))
        D
    )");
}

// The median comes first, so in a table row columns 2, 3 and 4 are median, lower and upper.
const char* kProbs = "c(0.5, 0.025, 0.975)";

}  // namespace

TEST(Summary, TableMatchesRAndCoda) {
    // Calling chains() also leaves D in the R session, where the next expression reads it.
    const arma::mat D = chains();
    const arma::mat want = rtest::mat(std::string("cbind(rowMeans(D), apply(D, 1, sd), t(apply(D, 1, quantile, ") +
                                      kProbs + ")), ncol(D) / coda::effectiveSize(t(D)))");
    const arma::mat T = summary_(D);
    EXPECT_CLOSE(T, want, within::ofmax(1e-12));
    EXPECT_TRUE(arma::all(T.col(5) > 1.0));
}

TEST(Summary, PerColumnLayout) {
    rtest::eval("set.seed(22); X <- matrix(rgamma(6000, 2), 1000, 6); X[, 4] <- 2.5");
    const arma::mat X = rtest::mat("X");
    // Here statistics run down the rows and parameters across the columns.
    const arma::mat T = summaryout_(X);
    EXPECT_CLOSE(T,
                 rtest::mat(std::string("rbind(colMeans(X), apply(X, 2, sd), apply(X, 2, quantile, ") +
                            kProbs + "))"),
                 within::ofmax(1e-12));
    // Stops the test on a wrong shape, since the checks below index rows up to 4.
    ASSERT_EQ(T.n_rows, 5u);
    // a repeated value: sd 0, every quantile that value
    EXPECT_EQ(T(1, 3), 0.0);
    for (int r : {2, 3, 4}) EXPECT_EQ(T(r, 3), 2.5);
    // a single draw per parameter: sd 0
    const arma::mat one = summaryout_(arma::mat{{1, 2, 3}});
    // R's sd returns NA for a single value, so the expected zero is stated here and not taken from
    // R.
    EXPECT_SAME(one.row(1), arma::zeros<arma::rowvec>(one.n_cols));
    EXPECT_SAME(one.row(0), one.row(4));
}

TEST(Summary, MissingDrawsAreIgnoredWithoutInefficiency) {
    // Row 1 loses three of its 200 draws; row 2 stays complete. The last column must be 1 for
    // both.
    rtest::eval("set.seed(23); D2 <- matrix(rnorm(2 * 200), 2); D2[1, c(3, 50, 120)] <- NA");
    const arma::mat T = summarywithoutineff_(rtest::mat("D2"));
    EXPECT_CLOSE(T,
                 rtest::mat(std::string("cbind(apply(D2, 1, mean, na.rm = TRUE), apply(D2, 1, sd, na.rm = TRUE),"
                                        "t(apply(D2, 1, quantile, ") +
                            kProbs + ", na.rm = TRUE)), 1)"),
                 within::ofmax(1e-12));
    EXPECT_FALSE(T.has_nan());
}

TEST(Summary, MultivariateT) {
    const arma::vec mu = {1, -2, 0.5};
    // S sets the spread of the quantiles and V the standard deviations. They are not proportional,
    // so swapping them would show: the first parameter has sd sqrt(9) = 3 but quantile scale
    // sqrt(4) = 2.
    const arma::mat S = arma::diagmat(arma::vec{4, 1, 0.25}), V = arma::diagmat(arma::vec{9, 2, 1});
    rtest::eval("mu <- c(1, -2, 0.5)");
    const arma::mat want = rtest::mat(std::string("cbind(mu, sqrt(c(9, 2, 1)), mu + sqrt(c(4, 1, 0.25)) %o% qt(") +
                                      kProbs + ", 6), 1)");
    EXPECT_CLOSE(summarymvt_(mu, S, V, 6), want, within::ofmax(1e-15));

    const arma::mat I = arma::eye(2, 2);
    // With a million degrees of freedom the t is close to the standard normal; the tolerance also
    // covers the rounding of 1.96.
    const arma::mat N = summarymvt_({0, 0}, I, I, 1e6);
    for (int i = 0; i < 2; ++i)
        EXPECT_CLOSE(N.row(i), (arma::rowvec{0, 1, 0, -1.96, 1.96, 1}), within::ofmax(1e-3));

    // A 2 x 2 V yields two standard deviations for three means; in the last call a 2 x 2 S has no
    // third diagonal element.
    EXPECT_ERROR(summarymvt_(mu, S, I, 6), std::exception,
                 "join_rows() / join_horiz(): number of rows must be the same");
    EXPECT_ERROR(summarymvt_(mu, I, V, 6), std::exception, "Mat::operator(): index out of bounds");
}

TEST(Summary, InverseGammaReplaysRsDraws) {
    const arma::rowvec want = rtest::vec(std::string("set.seed(31); q <- quantile(4 / rgamma(20000, 5), ") + kProbs +
                                         "); u <- runif(1); c(q, u)")
                                  .t();
    // Resets the seed used for the expected values, so both sides draw from the same generator
    // state.
    rtest::eval("set.seed(31)");
    std::string out;
    const arma::rowvec T = quietly([] { return summaryig_(10, 8); }, &out);
    EXPECT_EQ(out, "");
    ASSERT_EQ(T.n_elem, 6u);
    // Shape 10/2 = 5 and scale 8/2 = 4 give mean 4 / (5 - 1) = 1 and sd 1 / sqrt(5 - 2).
    EXPECT_DOUBLE_EQ(T(0), 1.0);
    EXPECT_DOUBLE_EQ(T(1), 1.0 / std::sqrt(3.0));
    EXPECT_SAME(T.cols(2, 4), want.cols(0, 2));
    EXPECT_EQ(T(5), 1.0);
    EXPECT_EQ(rtest::num("runif(1)"), want(3));  // the generator moved on by 20000 draws
}

TEST(Summary, InverseGammaWithoutMoments) {
    // The mean needs a shape nu/2 above 1 and the standard deviation one above 2. For nu = 4 the
    // shape is 2, so the mean is 1 / (2 - 1) = 1 and only the sd is missing; for nu = 2 both are.
    const struct {
        double nu;
        bool mean_exists;
        const char* printed;
    } cases[] = {
        {4, true, "the std. dev does not exist for nu/2 <= 2\n"},
        {2, false, "the mean does not exist for nu/2 <= 1\nthe std. dev does not exist for nu/2 <= 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nu);
        std::string out;
        const arma::rowvec T = quietly([&] { return summaryig_(c.nu, 2); }, &out);
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(std::isnan(T(0)), !c.mean_exists);
        if (c.mean_exists) EXPECT_DOUBLE_EQ(T(0), 1.0);
        EXPECT_TRUE(std::isnan(T(1)));
        // Quantiles exist for any shape, so they stay finite when the moments do not.
        EXPECT_TRUE(T.cols(2, 4).is_finite());
        EXPECT_LT(T(3), T(2));
        EXPECT_LT(T(2), T(4));
        EXPECT_EQ(T(5), 1.0);
    }
}
