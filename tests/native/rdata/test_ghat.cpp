/*
 * Checks the posterior mean and standard deviation of smooth function values, taken over draws of
 * their coefficients. The basic routine is first compared with R and with small worked cases. It
 * then serves as the reference for the variants that stack two cells of a 2 x 2 field or use a
 * range of rows. The last test fixes which error each kind of mismatched input raises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rdata/rdata.h"
#include "rsession.h"

namespace {

// A linear block of 2 columns and smooth blocks of sizes 4, 1 (a covariate
// that enters linearly) and 3, with n = 30 observations and G = 40 draws;
// draws carry two rows beyond the coefficients.
struct Fixture {
    // One design matrix per block, in the order of q; W(0) belongs to the linear block.
    arma::field<arma::mat> W;
    // The sizes add to 10, so draws has 12 rows: 0 and 1 for the linear block, 2 to 5, 6, and 7 to
    // 9 for the smooth blocks, and two spare ones.
    arma::Col<int> q = {2, 4, 1, 3};
    arma::mat draws;
    Fixture() {
        // R forms each smooth block's function draws as design times coefficient rows and takes
        // moments across the draws, dividing by G rather than G - 1. ghat and gsd stay in the
        // session, where the first test reads them.
        rtest::eval(R"(
            set.seed(8); n <- 30; G <- 40; q <- c(2, 4, 1, 3)
            W <- lapply(q, function(s) matrix(rnorm(n * s), n, s))
            draws <- matrix(rnorm((sum(q) + 2) * G, mean = 1), sum(q) + 2, G)
            ends <- cumsum(q); starts <- ends - q + 1
            blocks <- lapply(2:4, function(j) W[[j]] %*% draws[starts[j]:ends[j], ])
            ghat <- sapply(blocks, rowMeans)
            gsd <- sapply(blocks, function(G) sqrt(rowMeans(G^2) - rowMeans(G)^2))
        )");
        W.set_size(4);
        for (int j = 0; j < 4; ++j) W(j) = rtest::mat("W[[" + std::to_string(j + 1) + "]]");
        draws = rtest::mat("draws");
    }
};

}  // namespace

TEST(FunctionEstimates, MatchRowMomentsOfTheFunctionDraws) {
    Fixture f;
    arma::mat gsd;
    const arma::mat ghat = calculateghatgsd_(f.W, f.q, f.draws, 30, gsd);
    EXPECT_CLOSE(ghat, rtest::mat("ghat"), within::ofmax(1e-12));
    EXPECT_CLOSE(gsd, rtest::mat("gsd"), within::ofmax(1e-12));

    // the linear block's design and rows are never read
    f.W(0).reset();
    // Any use of these rows would spread NaN into the results.
    f.draws.rows(0, 1).fill(arma::datum::nan);
    arma::mat gsd2;
    EXPECT_SAME(calculateghatgsd_(f.W, f.q, f.draws, 30, gsd2), ghat);
    EXPECT_SAME(gsd2, gsd);
}

TEST(FunctionEstimates, SmallCases) {
    arma::field<arma::mat> W(2);
    W(1) = arma::mat(arma::vec{1.0, 2.0});
    arma::mat gsd;
    // g = 1 and 3 at the first observation: mean 2, sd 1 (divisor G)
    arma::mat ghat = calculateghatgsd_(W, {1, 1}, arma::mat{{5, 5}, {1, 3}}, 2, gsd);
    EXPECT_SAME(ghat, arma::mat(arma::vec{2, 4}));
    EXPECT_SAME(gsd, arma::mat(arma::vec{1, 2}));

    // no draws: 0/0 everywhere
    ghat = calculateghatgsd_(W, {1, 1}, arma::mat(2, 0), 2, gsd);
    // The sizes are asserted before the loop indexes both results.
    ASSERT_EQ(ghat.n_elem, 2u);
    ASSERT_EQ(gsd.n_elem, 2u);
    for (arma::uword i = 0; i < 2; ++i) EXPECT_TRUE(std::isnan(ghat(i)) && std::isnan(gsd(i)));
}

TEST(FunctionEstimates, ConstantFunctionHasZeroSdNotNan) {
    // running sums of a repeated 0.1 (3 draws) and 0.7 (7 draws) leave the mean
    // square below the squared mean by rounding
    const struct {
        double v;
        int G;
    } cases[] = {{0.1, 3}, {0.7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        // R repeats the running sums to confirm that the variance really comes out below zero for
        // these inputs. Without that, the zero check below would prove nothing about rounding.
        const std::string r = "v <- " + std::to_string(c.v) + "; G <- " + std::to_string(c.G) +
                              "; s <- 0; ss <- 0; for (t in 1:G) { s <- s + v; ss <- ss + v * v };"
                              "ss / G - (s / G)^2";
        ASSERT_LT(rtest::num(r), 0.0);
        arma::field<arma::mat> W(2);
        // With a design of ones, every function draw equals v exactly.
        W(1) = arma::mat(4, 1, arma::fill::ones);
        arma::mat draws(2, c.G, arma::fill::value(c.v));
        arma::mat gsd;
        calculateghatgsd_(W, {1, 1}, draws, 4, gsd);
        // The square root of the slightly negative difference would be NaN; the result must be 0
        // instead.
        EXPECT_SAME(gsd, arma::zeros(arma::size(gsd)));
    }
}

TEST(FunctionEstimates, CellVariantsUseTheSmoothColumnsOfTwoStackedCells) {
    // full designs of 8 columns: parametric sizes 1, 2, 1, smooth sizes 3, 1
    rtest::eval("set.seed(9); cells <- lapply(c(5, 6, 7, 8), function(r) matrix(rnorm(r * 8), r, 8))");
    arma::field<arma::mat> W(2, 2);
    // The list fills the field column by column: item 2 goes to W(1, 0), item 3 to W(0, 1).
    for (int c = 0; c < 4; ++c) W(c % 2, c / 2) = rtest::mat("cells[[" + std::to_string(c + 1) + "]]");
    const arma::mat draws = rtest::mat("matrix(rnorm(8 * 25), 8, 25)");
    using Fn = arma::mat (*)(arma::field<arma::mat>, arma::Col<int>, arma::mat, arma::mat&);
    // Each q splits the first four columns differently (1 + 2 + 1, 3 + 1 or 4), but the smooth
    // blocks of 3 and 1 start at column 4 in all of them. The four ints locate the top and bottom
    // cell of the stack.
    const struct {
        const char* name;
        Fn fn;
        arma::Col<int> q;
        int top_r, top_c, bot_r, bot_c;
    } variants[] = {
        {"c", calculateWcghatgsd_, {1, 2, 1, 3, 1}, 0, 0, 1, 1},
        {"n", calculateWnghatgsd_, {3, 1, 3, 1}, 0, 0, 1, 0},
        {"nnoz", calculateWnnozghatgsd_, {4, 3, 1}, 0, 0, 1, 0},
        {"a", calculateWaghatgsd_, {3, 1, 3, 1}, 0, 1, 1, 1},
        {"anoz", calculateWanozghatgsd_, {4, 3, 1}, 0, 1, 1, 1},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const arma::mat J = arma::join_cols(W(v.top_r, v.top_c), W(v.bot_r, v.bot_c));
        // Wb(0) stays empty because the basic routine doesn't read the linear design. The
        // parametric columns count as one block of size 4.
        arma::field<arma::mat> Wb(3);
        Wb(1) = J.cols(4, 6);
        Wb(2) = J.cols(7, 7);
        arma::mat gsd, want_sd;
        const arma::mat ghat = v.fn(W, v.q, draws, gsd);
        const arma::mat want = calculateghatgsd_(Wb, {4, 3, 1}, draws, J.n_rows, want_sd);
        EXPECT_CLOSE(ghat, want, within::rel(1e-14));
        EXPECT_CLOSE(gsd, want_sd, within::rel(1e-14));
    }
}

TEST(FunctionEstimates, RowRangesOfTheBlockDesigns) {
    Fixture f;
    arma::field<int> nn(2, 1);
    nn(0, 0) = 12;
    nn(1, 0) = 18;
    for (int which : {1, 0}) {
        SCOPED_TRACE(which);
        // which = 1 selects the first 12 rows, 0 to 11, and which = 0 the remaining 18, rows 12 to
        // 29.
        const arma::uword lo = which == 1 ? 0 : 12, N = which == 1 ? 12 : 18;
        arma::field<arma::mat> Ws(4);
        for (int j = 1; j < 4; ++j) Ws(j) = f.W(j).rows(lo, lo + N - 1);
        arma::mat gsd, want_sd;
        // The full designs are passed here, while the reference call receives designs already cut
        // to the same rows.
        const arma::mat ghat = calculateghatgsdycia_(f.W, f.q, f.draws, nn, which, gsd);
        EXPECT_SAME(ghat, calculateghatgsd_(Ws, f.q, f.draws, N, want_sd));
        EXPECT_SAME(gsd, want_sd);
    }
}

TEST(FunctionEstimates, Errors) {
    Fixture f;
    arma::field<arma::mat> Wshort = f.W.rows(0, 2);
    arma::field<arma::mat> Wcols = f.W;
    Wcols(2) = arma::mat(30, 2, arma::fill::ones);
    arma::field<arma::mat> Wzero = f.W;
    Wzero(2) = arma::mat(30, 0);
    const arma::mat draws = f.draws;
    // Each case changes one aspect of the valid fixture, so the message identifies the mismatch.
    // For example, 9 rows of draws can't supply the 10 coefficients in q.
    const struct {
        const char* what;
        arma::field<arma::mat> W;
        arma::Col<int> q;
        arma::mat draws;
        int n;
        const char* message;
    } cases[] = {
        {"empty q", f.W, {}, draws, 30, "Mat::operator(): index out of bounds"},
        {"no smooth block", f.W, {2}, draws, 30, "Col::rows(): indices out of bounds or incorrectly used"},
        {"too few draw rows", f.W, f.q, draws.rows(0, 8), 30,
         "Mat::rows(): indices out of bounds or incorrectly used"},
        {"too few designs", Wshort, f.q, draws, 30, "field::operator(): index out of bounds"},
        {"design columns", Wcols, f.q, draws, 30,
         "matrix multiplication: incompatible matrix dimensions: 30x2 and 1x1"},
        {"design rows", f.W, f.q, draws, 31, "addition: incompatible matrix dimensions: 31x1 and 30x1"},
        {"block of size 0", Wzero, {2, 4, 0, 3}, draws, 30,
         "Mat::operator(): indices out of bounds or incorrectly used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arma::mat gsd(1, 1, arma::fill::value(7.0));
        EXPECT_ERROR(calculateghatgsd_(c.W, c.q, c.draws, c.n, gsd), std::exception, c.message);
    }
    // errors before the results are sized leave gsd as it was
    arma::mat gsd(1, 1, arma::fill::value(7.0));
    EXPECT_ANY_THROW(calculateghatgsd_(f.W, {2}, draws, 30, gsd));
    EXPECT_SAME(gsd, arma::mat(1, 1, arma::fill::value(7.0)));

    arma::field<arma::mat> cells(2, 2);
    // 5 and 4 columns can't be stacked, although q itself is consistent with 5 columns.
    cells(0, 0) = arma::mat(3, 5);
    cells(1, 1) = arma::mat(3, 4);
    EXPECT_ERROR(calculateWcghatgsd_(cells, {1, 1, 1, 2}, arma::mat(5, 3), gsd), std::exception,
                 "join_cols() / join_vert(): number of columns must be the same");
    // The cells still don't match, yet the index error comes first: the sizes in q are read before
    // the cells are joined.
    EXPECT_ERROR(calculateWcghatgsd_(cells, {1, 1}, arma::mat(5, 3), gsd), std::exception,
                 "Mat::operator(): index out of bounds");
    // The cells now stack, but the smooth block of 3 starts at column 3 and needs columns 3 to 5,
    // where the last one is 4.
    cells(1, 1) = arma::mat(3, 5);
    EXPECT_ERROR(calculateWcghatgsd_(cells, {1, 1, 1, 3}, arma::mat(6, 3), gsd), std::exception,
                 "Mat::cols(): indices out of bounds or incorrectly used");
    // One row count isn't enough even for which = 1; nn must have both entries.
    arma::field<int> nn(1, 1);
    nn(0, 0) = 3;
    EXPECT_ERROR(calculateghatgsdycia_(f.W, f.q, draws, nn, 1, gsd), std::exception,
                 "field::operator(): index out of bounds");
}
