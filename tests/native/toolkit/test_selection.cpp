/*
 * Checks the position and selection functions against hand-worked tables: which positions meet a
 * pair of bounds, which elements or rows go with them, where an extreme lies and which category
 * code a value gets. Positions are zero-based. The selection functions return the chosen values
 * and write their positions through the last argument, so a test reads both after one call. NaN,
 * infinities, reversed bounds and empty input are covered because their results do not follow from
 * the plain idea of an interval.
 */
#include <gtest/gtest.h>

#include <limits>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();
using uvec32 = arma::Col<unsigned int>;
}  // namespace

TEST(Selection, ZeroAndNonzeroPositions) {
    // Negative zero compares equal to 0, so it counts as a zero. NaN compares unequal to 0, so
    // position 2 lands among the nonzero ones.
    const arma::vec x = {0, -0.0, nan_, 2};
    EXPECT_SAME(findnz_(x), (uvec32{2, 3}));
    EXPECT_SAME(findz_(x), (uvec32{0, 1}));
    EXPECT_EQ(findnz_(arma::vec()).n_elem, 0u);
}

TEST(Selection, BoundSelectionTable) {
    // x holds values at and between the bounds 1 and 3, a NaN and infinities
    const arma::vec x = {0.5, nan_, 1, 2, 3, 4, -inf, inf};
    // Each y value is its position plus 10, so a wrong selection shows directly which position was
    // taken.
    const arma::vec y = arma::regspace(10, 17);
    struct Case { const char* fn; double a, b; uvec32 want; };
    // All rows fit one rule: a position is kept when the lower and the upper comparison give the
    // same answer, both true or both false. With gtlt and bounds 3, 1 the value 2 fails both 2 > 3
    // and 2 < 1 and is kept, while 4 passes only the first and is dropped. NaN fails both
    // comparisons and therefore appears in every row.
    const Case cases[] = {
        {"gtlt", 1, 3, {1, 3}},         {"gtlt", 3, 3, {1, 4}},       {"gtlt", 3, 1, {1, 2, 3, 4}},
        {"gelt", 1, 3, {1, 2, 3}},      {"gelt", 3, 3, {1}},          {"gelt", 3, 1, {1, 2, 3}},
        {"gele", 1, 3, {1, 2, 3, 4}},   {"gele", 3, 3, {1, 4}},       {"gele", 3, 1, {1, 3}},
        {"gele", -inf, inf, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fn) + " a=" + std::to_string(c.a) + " b=" + std::to_string(c.b));
        // The stale entry shows that the call replaces the old contents of the position vector
        // instead of appending to them.
        uvec32 idx{99};
        arma::vec got;
        const std::string fn = c.fn;
        if (fn == "gtlt") {
            EXPECT_SAME(findind_(x, c.a, c.b), c.want);
            got = selifgtlt_(y, x, c.a, c.b, idx);
            EXPECT_SAME(idx, c.want);
            uvec32 idx2;
            // The overload without a suffix uses strict bounds on both sides, so it must agree
            // with selifgtlt_ in values and positions.
            EXPECT_SAME(selif_(y, x, c.a, c.b, idx2), got);
            EXPECT_SAME(idx2, c.want);
        } else if (fn == "gelt") {
            EXPECT_SAME(findindge_(x, c.a, c.b), c.want);
            got = selifge_(y, x, c.a, c.b, idx);
            EXPECT_SAME(idx, c.want);
        } else {
            got = selifgele_(y, x, c.a, c.b, idx);
            EXPECT_SAME(idx, c.want);
        }
        EXPECT_SAME(got, arma::vec(y.elem(c.want)));
    }
    // the examples of the knot-grid callers: a closed interval on finite data
    uvec32 idx;
    // Both ends count: 0 and 1 are kept along with 0.5, and only 2 falls outside.
    arma::vec got = selifgele_(arma::vec{5, 6, 7, 8}, arma::vec{0, 0.5, 1, 2}, 0, 1, idx);
    EXPECT_SAME(idx, (uvec32{0, 1, 2}));
    EXPECT_SAME(got, (arma::vec{5, 6, 7}));
    EXPECT_SAME(findind_(arma::vec{0.5, nan_, 2, 3}, 1, 3), (uvec32{1, 2}));
    EXPECT_SAME(findind_(arma::vec{0.5, nan_, 2, 3}, 3, 1), (uvec32{1, 2, 3}));
}

TEST(Selection, RowSelectionAndSizeErrors) {
    const arma::mat Y = {{1, 2}, {3, 4}, {5, 6}};
    const arma::vec x = {0.5, 2, 1};
    uvec32 idx;
    // For a matrix, x holds one test value per row. The strict lower bound drops row 0, whose
    // value is exactly 0.5; the next call uses >= and keeps it.
    arma::mat R = selif_(Y, x, 0.5, 3, idx);
    EXPECT_SAME(idx, (uvec32{1, 2}));
    EXPECT_SAME(R, (arma::mat{{3, 4}, {5, 6}}));
    R = selifge_(Y, x, 0.5, 1, idx);
    EXPECT_SAME(idx, uvec32{0});
    EXPECT_SAME(R, (arma::mat{{1, 2}}));
    // An empty selection still has the two columns of Y, so callers can rely on the column count.
    // The positions of the previous call are cleared.
    R = selif_(Y, x, 5, 6, idx);
    EXPECT_EQ(idx.n_elem, 0u);
    EXPECT_EQ(R.n_rows, 0u);
    EXPECT_EQ(R.n_cols, 2u);
    arma::vec v = selifgele_(arma::vec{1, 2}, arma::vec{7, 8}, 0, 1, idx);
    EXPECT_EQ(v.n_elem, 0u);
    EXPECT_EQ(v.n_cols, 1u);

    // One test value is needed per element or row. The message carries the lower bound's operator,
    // which tells the strict functions from the >= ones, and gives the size of x first.
    const arma::vec x5(5, arma::fill::zeros), y4(4, arma::fill::zeros);
    EXPECT_ERROR(selifgele_(y4, x5, 0, 1, idx), std::logic_error,
                 "operator>=: incompatible matrix dimensions: 5x1 and 4x1");
    EXPECT_ERROR(selifgtlt_(y4, x5, 0, 1, idx), std::logic_error,
                 "operator>: incompatible matrix dimensions: 5x1 and 4x1");
    EXPECT_ERROR(selif_(Y, x5, 0, 1, idx), std::logic_error,
                 "operator>: incompatible matrix dimensions: 5x1 and 3x1");
    EXPECT_ERROR(selifge_(Y, x5, 0, 1, idx), std::logic_error,
                 "operator>=: incompatible matrix dimensions: 5x1 and 3x1");
}

TEST(Selection, PositionsOfExtremes) {
    EXPECT_EQ(maxindcc_(arma::vec{1, 3, 2}), 1);
    EXPECT_EQ(minindcc_(arma::vec{1, 3, 0.5}), 2);
    // NaN is passed over, and an infinity still counts as an extreme when it is the only other
    // value.
    EXPECT_EQ(maxindcc_(arma::vec{nan_, 5}), 1);
    EXPECT_EQ(minindcc_(arma::vec{nan_, inf}), 1);
    EXPECT_EQ(maxindcc_(arma::vec{nan_, -inf}), 1);
    // a tied extreme gives its first position
    EXPECT_EQ(maxindcc_(arma::vec{3, 1, 3}), 0);
    EXPECT_EQ(minindcc_(arma::vec{2, 1, 5, 1}), 1);
    arma::vec r = rtest::vec("set.seed(11); r <- rnorm(50); r");
    // R counts positions from 1, hence the subtraction.
    EXPECT_EQ(maxindcc_(r), static_cast<int>(rtest::num("which.max(r) - 1")));
    EXPECT_EQ(minindcc_(r), static_cast<int>(rtest::num("which.min(r) - 1")));

    const arma::mat X = {{1, 7, nan_}, {4, 7, 2}, {0, -1, nan_}};
    // One position per column: the tied 7s in the second column give row 0, and the third column
    // has only row 1 to choose from.
    EXPECT_SAME(maxindc_(X), (arma::Col<int>{1, 0, 1}));
    EXPECT_SAME(minindc_(X), (arma::Col<int>{2, 2, 1}));
    EXPECT_EQ(maxindc_(arma::mat(3, 0)).n_elem, 0u);

    // With nothing but NaN no position is left to convert to a single number. An empty vector
    // fails earlier, in max() or min() itself. For a matrix, one column of NaN is enough to fail
    // the whole call.
    const char* const conv = "conv_to(): given object doesn't have exactly one element";
    EXPECT_ERROR(maxindcc_(arma::vec{nan_, nan_}), std::logic_error, conv);
    EXPECT_ERROR(minindcc_(arma::vec{nan_}), std::logic_error, conv);
    EXPECT_ERROR(maxindc_(arma::mat{{1, nan_}}), std::logic_error, conv);
    EXPECT_ERROR(maxindcc_(arma::vec()), std::logic_error, "max(): object has no elements");
    EXPECT_ERROR(minindcc_(arma::vec()), std::logic_error, "min(): object has no elements");
}

TEST(Selection, CategoryCodes) {
    const arma::vec c = {0, 1, 2};
    struct Case { double x; int code, shifted; };
    // The cut points 0, 1, 2 form two classes. Values below 1 get code 1, even those under the
    // lowest cut; values from 1 up to and including 2 get code 2. A value above the largest cut,
    // or NaN, gets 0. The shifted code is one lower for the two classes but stays 0 for those last
    // cases.
    for (const Case& k : {Case{-1, 1, 0}, Case{0, 1, 0}, Case{0.5, 1, 0}, Case{1, 2, 1},
                          Case{1.5, 2, 1}, Case{2, 2, 1}, Case{3, 0, 0}, Case{nan_, 0, 0}}) {
        EXPECT_EQ(catind_(k.x, c), k.code) << k.x;
        EXPECT_EQ(catinds_(k.x, c), k.shifted) << k.x;
    }
    EXPECT_SAME(catind_(arma::vec{-1, 0, 1.5, 2, 3, nan_}, c), (arma::vec{1, 1, 2, 2, 0, 0}));
    // a single cut point: only x equal to it gets a code
    EXPECT_EQ(catind_(4.0, arma::vec{4}), 0);
    // At the only cut point the shifted code goes below zero, so a caller cannot assume it is a
    // valid zero-based index.
    EXPECT_EQ(catinds_(4.0, arma::vec{4}), -1);
    EXPECT_EQ(catinds_(3.0, arma::vec{4}), 0);
    // NaN cut points are skipped for the largest one
    EXPECT_EQ(catind_(2.0, arma::vec{0, 2, nan_}), 2);
    const char* const msg = "max(): object has no elements";
    EXPECT_ERROR(catind_(1.0, arma::vec()), std::logic_error, msg);
    EXPECT_ERROR(catinds_(1.0, arma::vec()), std::logic_error, msg);
    EXPECT_ERROR(catind_(arma::vec{1}, arma::vec()), std::logic_error, msg);
}
