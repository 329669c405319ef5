/*
 * Checks the builders for a regression that breaks at a cutoff c, where a running variable gets
 * one spline basis with a knot at c. The first group compares the basis, knot and prior blocks
 * with grids and bases built directly, with the additive-model builder and across the four
 * overloads. The second group covers the four-cell builder with two stacked designs and a
 * unit-information prior. Each test constructs its own fixture, which reseeds R, draws the data
 * there and copies it out, so a test may alter its copy freely and two fixtures start equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basis/basis.h"
#include "basischecks.h"
#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

using namespace basistest;

namespace {

// A running variable on [-3, 6] split at c = 1 (60 values left, 70 right),
// X = [1, x] and W: a spline column far from 0, a linear column and a
// quantile column.
struct Data {
    arma::vec zL, zR;
    arma::mat X, W;
    const double c = 1;
    // The knot counts are split by use: nknots0 holds the counts left and right of c, nknots one
    // count per column of W. The leading 99 in knottype sits in the running variable's place, and
    // the columns of W start at entry 1.
    arma::Col<int> nknots0{6, 7}, nknots{8, 4, 6}, knottype{99, 0, 0, 1};
    // running variable, X, then one per linear and two per spline column
    arma::vec pmean{0.4, -0.3, 1, 0.5, 0.2, 0.1, 0.7, -0.1, 0.6, 99};
    // The seed is set in the same call as the draws, so every Data holds the same numbers. The
    // names zL, zR, n, X and W live in the shared R session and are overwritten each time, which
    // is why the values are copied into members at once.
    Data() {
        rtest::eval("set.seed(71); zL <- runif(60, -3, 1); zR <- runif(70, 1, 6);"
                    " n <- 130; X <- cbind(1, rnorm(n));"
                    " W <- cbind(runif(n, 56, 70), rnorm(n), rexp(n) * 2)");
        zL = rtest::vec("zL");
        zR = rtest::vec("zR");
        X = rtest::mat("X");
        W = rtest::mat("W");
    }
};

}  // namespace

// With the means laid out as 0-1 for the running variable, 2-3 for X, 4-5 for the first spline
// column, 6 for the linear column and 7-8 for the quantile column, entry 9 (the 99) is left over
// and must not show up in any block.
TEST(RegressionDiscontinuity, RunningVariableBlock) {
    Data d;
    vekreg r = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, d.W, d.nknots0, d.nknots, d.knottype,
                                    d.pmean);
    // Five blocks: the running variable, X as a whole, and one for each of the three columns of W.
    // X has no knots and takes no place in Kf, so that field has one entry fewer.
    ASSERT_EQ(r.Bf.n_elem, 5u);
    ASSERT_EQ(r.Kf.n_elem, 4u);
    expect_consistent_blocks(r);
    // knots from min zL through c, once, to max zR
    const arma::vec& t = r.Kf(0);
    const arma::vec tL = seqa1mixed0_(d.zL, d.zL.min(), d.c, 6, 1);
    // The count is 8 for nknots0(1) = 7 because this grid starts at c, which is also the last knot
    // of the left grid. One copy is dropped when the two are joined, hence the minus one in the
    // length below.
    const arma::vec tR = seqa1mixed0_(d.zR, d.c, d.zR.max(), 8, 1);
    EXPECT_EQ(t.n_elem, tL.n_elem + tR.n_elem - 1);
    EXPECT_EQ(t(0), d.zL.min());
    EXPECT_EQ(t(t.n_elem - 1), d.zR.max());
    EXPECT_EQ(arma::accu(t == d.c), 1u);
    EXPECT_TRUE(arma::all(arma::diff(t) > 0));
    // all ordinates, the full forward O-U prior, means pmean(0), pmean(1)
    const arma::vec z = arma::join_cols(d.zL, d.zR);
    veksplinemakedat s = makesplinedat_(z, t, 0, 0, 0);
    EXPECT_SAME(r.Bf(0), s.B);
    EXPECT_EQ(r.bsizes(0), static_cast<int>(t.n_elem));
    // The information is scaled by all 130 observations, 60 left and 70 right, since both sides
    // share this one block.
    expect_ou_prior(s.B, s.OUf, 130, 0.4, -0.3, r.beta0f(0), r.A0f(0), r.A0invf(0));
}

TEST(RegressionDiscontinuity, OtherBlocksAreThoseOfTheAdditiveModelBuilder) {
    Data d;
    vekreg r = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, d.W, d.nknots0, d.nknots, d.knottype,
                                    d.pmean);
    // The additive builder knows no running variable, so its means start at X: the first two
    // entries go, and with them the first knottype entry.
    const arma::vec pm = d.pmean.tail(d.pmean.n_elem - 2);
    vekreg ref = makebasisdatOU_(d.X, d.W, d.nknots, d.knottype.tail(3), pm);
    for (arma::uword j = 0; j < 4; ++j) {
        SCOPED_TRACE("block " + std::to_string(j));
        EXPECT_SAME(r.Bf(j + 1), ref.Bf(j));
        EXPECT_SAME(r.A0f(j + 1), ref.A0f(j));
        EXPECT_SAME(r.A0invf(j + 1), ref.A0invf(j));
        EXPECT_SAME(r.L0pf_(j + 1), ref.L0pf_(j));
        EXPECT_SAME(r.beta0f(j + 1), ref.beta0f(j));
        // The two offsets differ. Block j + 1 here is block j there, but the reference's Kf starts
        // at the first column of W, so block 1 there pairs with Kf(0) there and Kf(1) here. Block
        // 0 is X and has no knots to compare.
        if (j > 0) EXPECT_SAME(r.Kf(j), ref.Kf(j - 1));
    }
    // A linear column has no knots but keeps an empty place in Kf, so the entries after it still
    // line up with their columns of W.
    EXPECT_EQ(r.Kf(2).n_elem, 0u);
}

TEST(RegressionDiscontinuity, TheFourOverloadsAgree) {
    Data d;
    vekreg full = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, d.W, d.nknots0, d.nknots,
                                       d.knottype, d.pmean);
    // without X: W follows the running variable, its means from entry 2 on
    arma::vec pmnox = d.pmean;
    // Removes the two means of X, which moves those of W up to start at entry 2.
    pmnox.shed_rows(2, 3);
    vekreg nox = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.W, d.nknots0, d.nknots, d.knottype, pmnox);
    ASSERT_EQ(nox.Bf.n_elem, 4u);
    expect_consistent_blocks(nox);
    for (arma::uword b = 0; b < 4; ++b) {
        // Skips block 1, the X block, in the full result: b = 0, 1, 2, 3 maps to 0, 2, 3, 4. The
        // knots need no such shift because X has none.
        const arma::uword fb = b == 0 ? 0 : b + 1;
        EXPECT_SAME(nox.Bf(b), full.Bf(fb));
        EXPECT_SAME(nox.A0invf(b), full.A0invf(fb));
        EXPECT_SAME(nox.beta0f(b), full.beta0f(fb));
    }
    for (arma::uword j = 0; j < 4; ++j) EXPECT_SAME(nox.Kf(j), full.Kf(j));

    // without W: X's mean is all of pmean, whose first two entries also
    // serve the running variable; the full overload with no W column agrees
    const arma::vec pm2 = {0.4, -0.3};
    vekreg now = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, d.nknots0, pm2);
    // The full overload reads separate means for the running variable and X, so the pair is
    // written twice to match the overload without W, which uses the same pair for both.
    vekreg full0 = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, arma::mat(130, 0), d.nknots0,
                                        arma::Col<int>(), arma::Col<int>(),
                                        arma::vec{0.4, -0.3, 0.4, -0.3});
    vekreg only = makebasisdatOUrddna_(d.zL, d.zR, d.c, d.nknots0, pm2);
    vekreg nox0 = makebasisdatOUrddna_(d.zL, d.zR, d.c, arma::mat(130, 0), d.nknots0,
                                       arma::Col<int>(), arma::Col<int>(), pm2);
    for (const vekreg* r : {&now, &full0}) {
        ASSERT_EQ(r->Bf.n_elem, 2u);
        expect_consistent_blocks(*r);
        EXPECT_SAME(r->B, arma::join_rows(full.Bf(0), d.X));
        // The X block of the earlier full fit can serve as reference although its mean was (1,
        // 0.5): the prior precision does not depend on the mean. Only beta0 changes, and it is
        // compared with pm2 on the next line.
        EXPECT_SAME(r->A0inv_, blockdiag_(full.A0invf(0), full.A0invf(1)));
        EXPECT_SAME(r->beta0r_, arma::join_cols(full.beta0f(0), pm2));
    }
    for (const vekreg* r : {&only, &nox0}) {
        ASSERT_EQ(r->Bf.n_elem, 1u);
        EXPECT_SAME(r->B, full.Bf(0));
        EXPECT_SAME(r->A0_, full.A0f(0));
        EXPECT_SAME(r->A0inv_, full.A0invf(0));
        EXPECT_SAME(r->L0pf_(0), full.L0pf_(0));
        EXPECT_SAME(r->beta0r_, full.beta0f(0));
        EXPECT_SAME(r->bsizes, arma::Col<int>{full.bsizes(0)});
    }
    EXPECT_EQ(now.Kf.n_elem, 1u);
    EXPECT_SAME(only.Kf(0), full.Kf(0));
}

TEST(RegressionDiscontinuity, GridEdgesAndFailures) {
    Data d;
    // a single value right of c: the grid ends at c
    vekreg one = makebasisdatOUrddna_(d.zL, arma::vec{4}, d.c, d.nknots0, arma::vec{0, 0});
    const arma::vec& t = one.Kf(0);
    EXPECT_EQ(t(t.n_elem - 1), d.c);
    EXPECT_SAME(t, seqa1mixed0_(d.zL, d.zL.min(), d.c, 6, 1));

    const std::string elem = "Mat::operator(): index out of bounds";
    const std::string rows = "Col::rows(): indices out of bounds or incorrectly used";
    // Varies W, its knot counts and the means, and keeps everything else valid. The knottype stays
    // at four entries even when W has one column, so it is not what makes these calls fail.
    auto full = [&](const arma::mat& W, const arma::Col<int>& nk, const arma::vec& pm) {
        return makebasisdatOUrddna_(d.zL, d.zR, d.c, d.X, W, d.nknots0, nk, d.knottype, pm);
    };
    // the mean of a linear column of W is read with a range check, in both
    // overloads that take W
    const arma::mat Wlin = d.W.col(1);
    // The running variable and X use up entries 0 to 3, so the linear column needs entry 4: four
    // means fail and five are enough. Without X the same column needs entry 2, so two means fail
    // there.
    EXPECT_ERROR(full(Wlin, arma::Col<int>{4}, d.pmean.head(4)), std::exception, elem);
    EXPECT_ERROR(makebasisdatOUrddna_(d.zL, d.zR, d.c, Wlin, d.nknots0, arma::Col<int>{4}, d.knottype,
                                      arma::vec{0, 0}),
                 std::exception, elem);
    EXPECT_NO_THROW(full(Wlin, arma::Col<int>{4}, d.pmean.head(5)));
    // A spline column needs two means, entries 4 and 5, so the five that were enough for the
    // linear column fall one short here.
    EXPECT_ERROR(full(d.W.col(0), arma::Col<int>{8}, d.pmean.head(5)), std::exception, rows);
    EXPECT_ERROR(full(d.W, d.nknots, arma::vec{0.4}), std::exception, rows);
    EXPECT_ERROR(full(d.W, d.nknots.head(2), d.pmean), std::exception, elem);
    EXPECT_ERROR(makebasisdatOUrddna_(d.zL, d.zR, d.c, d.nknots0.head(1), arma::vec{0, 0}), std::exception,
                 elem);
    EXPECT_ERROR(makebasisdatOUrddna_(arma::vec(), d.zR, d.c, d.nknots0, d.pmean), std::exception,
                 "min(): object has no elements");
    EXPECT_ERROR(full(d.W.rows(0, 99), d.nknots, d.pmean), std::exception,
                 "join_rows() / join_horiz(): number of rows must be the same");
    // two knots, c and one beyond it, leave no O-U innovation
    EXPECT_ERROR(makebasisdatOUrddna_(arma::vec{1}, arma::vec{3, 6}, d.c, arma::Col<int>{2, 1},
                                      arma::vec{0, 0}),
                 std::exception, "Mat::submat(): indices out of bounds or incorrectly used");
}

namespace {

// Four cells (0,0), (1,0), (0,1), (1,1) of 15, 14, 12 and 16 observations:
// row 0 left of c = 1, row 1 right of it; designs of four columns.
struct Cells {
    arma::field<arma::mat> Xc{2, 2}, Wc{2, 2};
    arma::field<arma::vec> Zc{2, 2};
    const double c = 1;
    arma::Col<int> nknots0{5, 6};
    // Entries 0 to 3 are the means of the four design columns, 4 and 5 those of the first two
    // spline ordinates; the last one is not used.
    arma::vec pmean{0.1, 0.2, 0.3, 0.4, -0.5, 0.25, 99};
    Cells() {
        rtest::eval("set.seed(72); nc <- c(15, 14, 12, 16); left <- c(TRUE, FALSE, TRUE, FALSE);"
                    " zc <- lapply(1:4, function(k) if (left[k]) runif(nc[k], -3, 1)"
                    " else runif(nc[k], 1, 6));"
                    " xc <- lapply(1:4, function(k) cbind(1, matrix(rnorm(3 * nc[k]), nc[k])));"
                    " wc <- lapply(1:4, function(k) cbind(1, matrix(rnorm(3 * nc[k]), nc[k])))");
        for (int k = 0; k < 4; ++k) {
            const std::string i = std::to_string(k + 1);
            // k counts the cells down the columns of the 2 x 2 fields, so k % 2 is the side of c
            // and k / 2 the column: k = 2 gives (0,1), with 12 values left of c. R's lists count
            // from 1, hence i = k + 1.
            Zc(k % 2, k / 2) = rtest::vec("zc[[" + i + "]]");
            Xc(k % 2, k / 2) = rtest::mat("xc[[" + i + "]]");
            Wc(k % 2, k / 2) = rtest::mat("wc[[" + i + "]]");
        }
    }
};

}  // namespace

TEST(RegressionDiscontinuityGPrior, DesignsAndPrior) {
    Cells g;
    vekreg r = makebasisdatgpriorrddcna_(g.Xc, g.Wc, g.Zc, g.c, g.nknots0, g.pmean);
    // the running variable's knots are those of the other builders
    const arma::vec zL = arma::join_cols(g.Zc(0, 0), g.Zc(0, 1));
    const arma::vec zR = arma::join_cols(g.Zc(1, 0), g.Zc(1, 1));
    vekreg rv = makebasisdatOUrddna_(zL, zR, g.c, g.nknots0, arma::vec{0, 0});
    ASSERT_EQ(r.Kf.n_elem, 1u);
    EXPECT_SAME(r.Kf(0), rv.Kf(0));
    const arma::uword K = r.Kf(0).n_elem;
    EXPECT_SAME(r.bsizes, (arma::Col<int>{4, static_cast<int>(K) - 1}));

    // the spline design: the reduced basis at the points in cell order
    const arma::vec zcells = arma::join_cols(arma::join_cols(g.Zc(0, 0), g.Zc(1, 0)),
                                             arma::join_cols(g.Zc(0, 1), g.Zc(1, 1)));
    // The reduced basis drops the first ordinate and has K - 1 columns. The rows of a full basis
    // sum to one inside the knots, which would repeat the column of ones that each cell's design
    // already has.
    veksplinemakedat s = makesplinedat_(zcells, r.Kf(0), 1, 0, 1);
    EXPECT_SAME(r.mat21, s.B);
    // The first design takes Xc in cells (0,0) and (1,1) and Wc in the other two, while the second
    // takes Wc throughout. They can therefore differ only in the first and last cells.
    const arma::mat D1 = arma::join_cols(arma::join_cols(g.Xc(0, 0), g.Wc(1, 0)),
                                         arma::join_cols(g.Wc(0, 1), g.Xc(1, 1)));
    const arma::mat D2 = arma::join_cols(arma::join_cols(g.Wc(0, 0), g.Wc(1, 0)),
                                         arma::join_cols(g.Wc(0, 1), g.Wc(1, 1)));
    EXPECT_SAME(r.mat19, arma::join_rows(D1, s.B));
    EXPECT_SAME(r.mat20, arma::join_rows(D2, s.B));
    EXPECT_SAME(r.Bf(0), D1);
    EXPECT_SAME(r.Bf(1), s.B);
    EXPECT_EQ(r.B.n_elem, 0u);
    // the cells' rows
    const arma::uword counts[4] = {15, 14, 12, 16};
    // First row of the current cell in the stacked designs. The cells take rows 0-14, 15-28, 29-40
    // and 41-56, 57 in all, the divisor of the precisions below.
    arma::uword at = 0;
    for (int k = 0; k < 4; ++k) {
        const arma::uword i = k % 2, j = k / 2, end = at + counts[k] - 1;
        EXPECT_SAME(r.fmat4(i, j), r.mat19.rows(at, end));
        EXPECT_SAME(r.fmat5(i, j), r.mat20.rows(at, end));
        at = end + 1;
    }
    EXPECT_SAME(r.fmat4(1, 0), r.fmat5(1, 0));
    EXPECT_SAME(r.fmat4(0, 1), r.fmat5(0, 1));

    // unit-information precisions B'B / n on the first design's four
    // columns and on the spline columns; the spline's mean from its O-U matrix
    rtest::assign("D1", Rcpp::wrap(D1));
    rtest::assign("Bs", Rcpp::wrap(s.B));
    EXPECT_CLOSE(r.A0invf(0), rtest::mat("crossprod(D1) / 57"), 1e-12);
    EXPECT_CLOSE(r.A0invf(1), rtest::mat("crossprod(Bs) / 57"), 1e-12);
    EXPECT_CLOSE(r.A0f(1), rtest::mat("solve(crossprod(Bs) / 57)"), 1e-8);
    // The prior mean is stated for the O-U innovations: the first two ordinates have means -0.5
    // and 0.25, and the later innovations have mean zero. The block's beta0 is the solution of OUf
    // * beta0 = mu, not mu itself.
    arma::vec mu(K - 1, arma::fill::zeros);
    mu(0) = -0.5;
    mu(1) = 0.25;
    EXPECT_CLOSE(s.OUf * r.beta0f(1), mu, 1e-9);
    EXPECT_SAME(r.beta0f(0), g.pmean.head(4));
    for (arma::uword b = 0; b < 2; ++b) {
        EXPECT_CLOSE(r.A0f(b) * r.A0invf(b), arma::eye(r.A0f(b).n_rows, r.A0f(b).n_rows), 1e-9);
        EXPECT_CLOSE(r.L0pf_(b).t() * r.L0pf_(b), r.A0invf(b), 1e-9);
    }
    EXPECT_SAME(r.beta0r_, arma::join_cols(r.beta0f(0), r.beta0f(1)));
    EXPECT_SAME(r.A0_, blockdiag_(r.A0f(0), r.A0f(1)));
    EXPECT_SAME(r.A0inv_, blockdiag_(r.A0invf(0), r.A0invf(1)));

    // the first block does not depend on Wc(0,0), Wc(1,1)
    Cells h;
    h.Wc(0, 0) *= 3;
    h.Wc(1, 1) += 1;
    vekreg rh = makebasisdatgpriorrddcna_(h.Xc, h.Wc, h.Zc, h.c, h.nknots0, h.pmean);
    EXPECT_SAME(rh.A0invf(0), r.A0invf(0));
    // Shows that the changes did reach the second design; without this the equality above could
    // hold simply because nothing had changed.
    EXPECT_FALSE(kvtest::agree(rh.mat20, r.mat20, within::exact()));
}

TEST(RegressionDiscontinuityGPrior, EachCellDesignMustFitItsRunningVariable) {
    // designs with a row too many and others with one too few, so that the
    // totals agree: each cell is checked, in cell order, and named
    struct Change { bool x; int cell, delta; };
    struct Case { std::vector<Change> changes; const char* msg; };
    // Each case keeps both stacked designs at 57 rows, so the joins succeed. Wc(1,0) and Wc(0,1)
    // enter both designs, so an extra row there is offset in both Xc(1,1) and Wc(1,1). The last
    // case lists cell 3 first yet expects cell (0,0) in the message: the order of the cells
    // decides, not that of the edits.
    const Case cases[] = {
        {{{true, 0, 1}, {true, 3, -1}}, "Xc(0,0) has 16 rows but Zc(0,0) has 15 values"},
        {{{false, 1, 1}, {true, 3, -1}, {false, 3, -1}},
         "Wc(1,0) has 15 rows but Zc(1,0) has 14 values"},
        {{{false, 2, 1}, {true, 3, -1}, {false, 3, -1}},
         "Wc(0,1) has 13 rows but Zc(0,1) has 12 values"},
        {{{false, 0, 1}, {false, 3, -1}}, "Wc(0,0) has 16 rows but Zc(0,0) has 15 values"},
        {{{true, 3, 1}, {true, 0, -1}}, "Xc(0,0) has 14 rows but Zc(0,0) has 15 values"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.msg);
        Cells g;
        for (const Change& ch : k.changes) {
            arma::mat& A = (ch.x ? g.Xc : g.Wc)(ch.cell % 2, ch.cell / 2);
            if (ch.delta > 0)
                A = arma::join_cols(A, A.row(0));
            else
                A.shed_row(0);
        }
        try {
            makebasisdatgpriorrddcna_(g.Xc, g.Wc, g.Zc, g.c, g.nknots0, g.pmean);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("makebasisdatgpriorrddcna_(): ") + k.msg);
        }
    }
    // different totals keep the join error
    Cells g;
    // The first design now has 56 rows beside 57 spline rows, so joining them side by side fails.
    g.Xc(0, 0).shed_row(0);
    EXPECT_ERROR(makebasisdatgpriorrddcna_(g.Xc, g.Wc, g.Zc, g.c, g.nknots0, g.pmean), std::exception,
                 "join_rows() / join_horiz(): number of rows must be the same");
}

TEST(RegressionDiscontinuityGPrior, Failures) {
    Cells g;
    const std::string rows = "Col::rows(): indices out of bounds or incorrectly used";
    // Takes a whole fixture, so each case below changes one thing in a fresh Cells; the last line
    // builds an unchanged one to show that the fixture itself is valid.
    auto build = [&](const Cells& c) {
        return makebasisdatgpriorrddcna_(c.Xc, c.Wc, c.Zc, c.c, c.nknots0, c.pmean);
    };
    Cells small;
    small.Zc = arma::field<arma::vec>(1, 2);
    EXPECT_ERROR(build(small), std::exception, "field::operator(): index out of bounds");
    Cells p3;
    p3.pmean = {1, 2, 3};
    EXPECT_ERROR(build(p3), std::exception, rows);
    Cells p5;
    // Five means cover the four design columns but only one of the two spline ordinates; the three
    // above already fall short for the design columns.
    p5.pmean = {1, 2, 3, 4, 5};
    EXPECT_ERROR(build(p5), std::exception, rows);
    Cells k1;
    k1.nknots0 = {5};
    EXPECT_ERROR(build(k1), std::exception, "Mat::operator(): index out of bounds");
    Cells empty;
    // All three fields are emptied for the cell, so its row counts still agree and the failure
    // comes from taking a range of rows, not from a mismatch.
    empty.Zc(0, 1).reset();
    empty.Xc(0, 1).reset();
    empty.Wc(0, 1).reset();
    EXPECT_ERROR(build(empty), std::exception, "Mat::rows(): indices out of bounds or incorrectly used");
    Cells cols;
    cols.Wc(1, 0) = cols.Wc(1, 0).cols(0, 2);
    EXPECT_ERROR(build(cols), std::exception,
                 "join_cols() / join_vert(): number of columns must be the same");
    EXPECT_NO_THROW(build(g));
}
