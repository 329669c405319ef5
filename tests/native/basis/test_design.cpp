#include <gtest/gtest.h>

#include <string>

#include "basis/basis.h"
#include "close.h"
#include "expect_error.h"
#include "rsession.h"

namespace {

// X = [1, x]; Z: a wide-range column (7 knots), a linear column (4), a
// quantile column (6).
struct Data {
    arma::mat X, Z;
    arma::Col<int> nknots{7, 4, 6}, knottype{0, 0, 1};
    Data() {
        rtest::eval("set.seed(51); n <- 180; X <- cbind(1, rnorm(n));"
                    " Z <- cbind(runif(n, 56, 199), rnorm(n), rgamma(n, 2) * 30)");
        X = rtest::mat("X");
        Z = rtest::mat("Z");
    }
};

}  // namespace

TEST(Design, EquallySpacedKnotsAgainstR) {
    Data d;
    const arma::mat D = makebasisdatorig_(d.X, d.Z, d.nknots, d.knottype);
    ASSERT_EQ(D.n_cols, 2u + 6 + 1 + 5);
    EXPECT_SAME(D.cols(0, 1), d.X);
    EXPECT_SAME(D.col(8), d.Z.col(1));
    // each reduced column is the natural spline through e_{k+1} minus the
    // one through e_0, on knots from min to max, or on R's quantiles
    struct Block { arma::uword col, at; int S; const char* knots; };
    const Block blocks[] = {
        {0, 2, 7, "z <- Z[, 1]; a <- min(z); b <- max(z); c(a + (0:5) * ((b - a) / 6), b)"},
        {2, 9, 6, "z <- Z[, 3]; quantile(z, seq(0, 1, length.out = 6), names = FALSE)"},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.knots);
        rtest::eval(std::string("t <- {") + b.knots + "}");
        const arma::mat want = rtest::mat(
            "B <- sapply(seq_along(t), function(j) splinefun(t, diag(length(t))[, j],"
            " method = 'natural')(z)); B[, -1] - B[, 1]");
        EXPECT_CLOSE(D.cols(b.at, b.at + b.S - 2), want, 1e-10);
    }
}

TEST(Design, DataDrivenGridGivesTheDesignOfTheOUBuilder) {
    Data d;
    const arma::vec pmean(20, arma::fill::zeros);
    vekreg r = makebasisdatOU_(d.X, d.Z, d.nknots, d.knottype, pmean);
    EXPECT_SAME(makebasisdat_(d.X, d.Z, d.nknots, d.knottype), r.B);
    // the grid can place fewer knots than asked; equally spaced knots cannot
    const arma::mat gap = arma::join_cols(arma::regspace(0, 19) * 0.05,
                                          arma::regspace(1, 39) * 0.05 + 2);
    const arma::Col<int> five = {5}, grid = {0};
    EXPECT_EQ(makebasisdat_(arma::mat(gap.n_rows, 0), gap, five, grid).n_cols, 3u);
    EXPECT_EQ(makebasisdatorig_(arma::mat(gap.n_rows, 0), gap, five, grid).n_cols, 4u);
}

TEST(Design, ShapesAndFailures) {
    Data d;
    for (auto* build : {&makebasisdatorig_, &makebasisdat_}) {
        // no smooth columns: X; no X: the blocks alone
        EXPECT_SAME(build(d.X, arma::mat(180, 0), arma::Col<int>(), arma::Col<int>()), d.X);
        const arma::mat noX = build(arma::mat(180, 0), d.Z, d.nknots, d.knottype);
        const arma::mat all = build(d.X, d.Z, d.nknots, d.knottype);
        EXPECT_SAME(noX, all.cols(2, all.n_cols - 1));
        // four knots: the column; five: four columns
        const arma::mat z = d.Z.col(0);
        EXPECT_SAME(build(d.X, z, arma::Col<int>{4}, arma::Col<int>()).col(2), z);
        EXPECT_EQ(build(d.X, z, arma::Col<int>{5}, arma::Col<int>{1}).n_cols, 6u);

        const std::string elem = "Mat::operator(): index out of bounds";
        EXPECT_ERROR(build(d.X, d.Z, d.nknots.head(2), d.knottype), std::exception, elem);
        EXPECT_ERROR(build(d.X, d.Z, d.nknots, d.knottype.head(1)), std::exception, elem);
        EXPECT_ERROR(build(d.X.rows(0, 9), d.Z, d.nknots, d.knottype), std::exception,
                     "join_rows() / join_horiz(): number of rows must be the same");
    }
    EXPECT_ERROR(makebasisdatorig_(arma::mat(), arma::mat(0, 1), arma::Col<int>{5}, arma::Col<int>{0}),
                 std::exception, "min(): object has no elements");
}
