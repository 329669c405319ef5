/*
 * Checks the helpers that rearrange data without computing much on it: flattening and refilling
 * matrices, packing triangles, lagging, reading and writing by position, and handling groups of
 * rows. Positions are zero-based throughout. For groups, grouplowupprowind turns a field of index
 * vectors into first and last rows, and the two-argument xpnd_ uses those rows to repeat one value
 * per group. Comparisons are exact in nearly all cases because values are only moved, and the
 * error cases pin both the exception type and its text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
const char* const elem_msg = "Mat::operator(): index out of bounds";
}  // namespace

TEST(Reshape, VectorisationAndReshapingMatchR) {
    // The rows of X are (1, 2), (3, 4), (5, 6), so reading by row gives 1 to 6 in order and
    // reading by column gives 1, 3, 5, 2, 4, 6.
    rtest::eval("X <- matrix(c(1, 3, 5, 2, 4, 6), 3)");
    arma::mat X = rtest::mat("X");
    EXPECT_SAME(vecc_(X), rtest::vec("c(X)"));
    EXPECT_SAME(vecr_(X), rtest::vec("c(t(X))"));
    EXPECT_SAME(vecc_(arma::vec{4, 5}), (arma::vec{4, 5}));
    arma::vec x = rtest::vec("1:7");
    // The other dimension is the whole part of length / divisor: 7 / 3 gives 2, and the seventh
    // element is dropped.
    EXPECT_SAME(vectomatbycol_(x, 3), rtest::mat("matrix(1:6, 3)"));
    EXPECT_SAME(vectomatbyrow_(x, 3), rtest::mat("matrix(1:6, ncol = 3, byrow = TRUE)"));
    EXPECT_SAME(vectomatbycol_(arma::vec{1, 2, 3, 4, 5}, 2), (arma::mat{{1, 3}, {2, 4}}));
    EXPECT_SAME(vectomatbyrow_(arma::vec{1, 2, 3, 4, 5}, 2), (arma::mat{{1, 2}, {3, 4}}));
    // a divisor beyond the length leaves no columns (rows)
    arma::mat m = vectomatbycol_(x, 9);
    // 7 / 9 rounds down to 0, yet the requested dimension of 9 is kept.
    EXPECT_EQ(m.n_rows, 9u);
    EXPECT_EQ(m.n_cols, 0u);
    m = vectomatbyrow_(arma::vec(), 2);
    EXPECT_EQ(m.n_rows, 0u);
    EXPECT_EQ(m.n_cols, 2u);
    // a divisor below 1 is an error, not a division by zero
    for (int d : {0, -2}) {
        EXPECT_THROW(vectomatbycol_(x, d), std::invalid_argument);
        EXPECT_THROW(vectomatbyrow_(x, d), std::invalid_argument);
        // The divisor is rejected even when there is nothing to reshape.
        EXPECT_THROW(vectomatbycol_(arma::vec(), d), std::invalid_argument);
    }
}

TEST(Reshape, PackedTrianglesMatchR) {
    rtest::eval("S <- crossprod(matrix(c(2, -1, 0.5, 3, 1, -2, 0.25, 4, 1, 2, -1, 0, 1, 1, 3, 2), 4))");
    arma::mat S = rtest::mat("S");
    // S is symmetric, so its lower triangle read row by row equals R's upper triangle read column
    // by column.
    arma::vec v = vech_(S);
    EXPECT_SAME(v, rtest::vec("S[upper.tri(S, diag = TRUE)]"));
    // element (i, j), j <= i, at i(i+1)/2 + j
    for (arma::uword i = 0; i < 4; ++i)
        for (arma::uword j = 0; j <= i; ++j) EXPECT_EQ(v(i * (i + 1) / 2 + j), S(i, j));
    // Unpacking mirrors the values to both sides, so a symmetric matrix survives the round trip
    // exactly.
    EXPECT_SAME(xpnd_(v), S);

    arma::mat T = {{1, 2, 4}, {2, 3, 5}, {4, 5, 6}};
    EXPECT_SAME(vech_(T), (arma::vec{1, 2, 3, 4, 5, 6}));
    EXPECT_SAME(xpnd_(arma::vec{1, 2, 3, 4, 5, 6}), T);
    EXPECT_SAME(xpndlow_(arma::vec{1, 2, 3, 4, 5, 6}), (arma::mat{{1, 0, 0}, {2, 3, 0}, {4, 5, 6}}));
    // Only the diagonal is exponentiated: the two zeros become exp(0) = 1, while the 1 below the
    // diagonal is copied as it is.
    EXPECT_SAME(xpndlowexp(arma::vec{0, 1, 0}), (arma::mat{{1, 0}, {1, 1}}));
    arma::mat E = xpndlowexp(arma::vec{0.5, -1, 2});
    EXPECT_DOUBLE_EQ(E(0, 0), std::exp(0.5));
    EXPECT_DOUBLE_EQ(E(1, 1), std::exp(2.0));
    // elements beyond the largest triangle are not used
    EXPECT_SAME(xpnd_(arma::vec{1, 2, 3, 9}), (arma::mat{{1, 2}, {2, 3}}));
    EXPECT_SAME(xpnd_(arma::vec{7}), arma::mat(1, 1, arma::fill::value(7.0)));
    // only the lower triangle of a wide matrix is read
    EXPECT_SAME(vech_(arma::mat{{1, 8, 8}, {2, 3, 8}}), (arma::vec{1, 2, 3}));

    // The third row of the triangle needs a third column, which a 3x2 matrix lacks.
    EXPECT_ERROR(vech_(arma::mat(3, 2, arma::fill::ones)), std::out_of_range,
                 "Mat::operator(): indices out of bounds or incorrectly used");
    // Empty input is an error for packing and unpacking alike, not an empty result.
    EXPECT_ERROR(vech_(arma::mat()), std::out_of_range, elem_msg);
    EXPECT_ERROR(xpnd_(arma::vec()), std::out_of_range, elem_msg);
    EXPECT_ERROR(xpndlow_(arma::vec()), std::out_of_range, elem_msg);
    EXPECT_ERROR(xpndlowexp(arma::vec()), std::out_of_range, elem_msg);
}

TEST(Reshape, Lags) {
    // Values move down by k and the first k places are filled with 0; what is pushed past the end
    // is lost.
    EXPECT_SAME(lag_(arma::vec{1, 2, 3, 4}, 1), (arma::vec{0, 1, 2, 3}));
    EXPECT_SAME(lag_(arma::vec{1, 2, 3, 4}, 3), (arma::vec{0, 0, 0, 1}));
    EXPECT_SAME(lag_(arma::vec{1, 2, 3, 4}, 0), (arma::vec{1, 2, 3, 4}));
    arma::mat X = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_SAME(lagmat_(X, 2), (arma::mat{{0, 0}, {0, 0}, {1, 2}}));
    EXPECT_SAME(lagmat_(X, 0), X);
    struct Bad { arma::uword n; int k; };
    // A lag must satisfy 0 <= k < n. With n = 0 no lag qualifies, so even k = 0 throws.
    for (const Bad& b : {Bad{4, 4}, Bad{4, 9}, Bad{4, -1}, Bad{0, 0}}) {
        EXPECT_ERROR(lag_(arma::vec(b.n, arma::fill::ones), b.k), std::out_of_range,
                     "Col::rows(): indices out of bounds or incorrectly used");
        EXPECT_ERROR(lagmat_(arma::mat(b.n, 2, arma::fill::ones), b.k), std::out_of_range,
                     "Mat::rows(): indices out of bounds or incorrectly used");
    }
}

TEST(Reshape, DiagonalsAndPositions) {
    arma::mat X = {{1, 2, 3}, {4, 5, 6}};
    // A 2x3 matrix has a diagonal of length 2, the smaller dimension.
    EXPECT_SAME(diag_(X), (arma::vec{1, 5}));
    EXPECT_SAME(diagrv_(X, arma::vec{-1, -2}), (arma::mat{{-1, 2, 3}, {4, -2, 6}}));
    // The replacement must match the diagonal's length exactly; three values for two places are
    // refused, not cut.
    EXPECT_ERROR(diagrv_(X, arma::vec{1, 2, 3}), std::logic_error,
                 "diagview: given object has incompatible size");
    arma::cx_mat C = diagrv_(arma::cx_mat(2, 2, arma::fill::zeros),
                             arma::cx_vec{{1, 2}, {3, -4}});
    EXPECT_EQ(C(1, 1), std::complex<double>(3, -4));
    EXPECT_EQ(C(0, 1), std::complex<double>(0, 0));

    arma::vec x = {10, 20, 30, 40};
    // Positions may come in any order and repeat, each one producing an element.
    EXPECT_SAME(vecxtrct_(x, arma::Col<unsigned int>{3, 0, 3}), (arma::vec{40, 10, 40}));
    EXPECT_EQ(vecxtrct_(x, arma::Col<unsigned int>()).n_elem, 0u);
    EXPECT_ERROR(vecxtrct_(x, arma::Col<unsigned int>{4}), std::out_of_range, elem_msg);
    // This writes into x itself, in list order. Position 2 receives 1 and later 3, so the last
    // write wins.
    vecinsrt_(x, arma::vec{1, 2, 3}, arma::Col<unsigned int>{2, 0, 2});
    EXPECT_SAME(x, (arma::vec{2, 20, 3, 40}));
    // positions before the failing one are already written
    EXPECT_ERROR(vecinsrt_(x, arma::vec{7, 8}, arma::Col<unsigned int>{1, 5}), std::out_of_range,
                 elem_msg);
    EXPECT_EQ(x(1), 7.0);
    // Here the values run out before the positions: 9 is stored at 0, then the second value is
    // missing. A caller that catches the error is left with a partly changed x.
    EXPECT_ERROR(vecinsrt_(x, arma::vec{9}, arma::Col<unsigned int>{0, 1}), std::out_of_range,
                 elem_msg);
    EXPECT_EQ(x(0), 9.0);
}

TEST(Groups, IndexRowsExpansionAndGathering) {
    arma::field<arma::Col<unsigned int>> F(2);
    F(0) = arma::Col<unsigned int>{5, 6};
    F(1) = arma::Col<unsigned int>{0, 1, 2};
    // Only group sizes matter, not the stored indices: sizes 2 and 3 give rows 0 to 1 and 2 to 4,
    // both ends included. Flattened by column, the lows 0, 2 precede the highs 1, 4.
    arma::Mat<int> I = grouplowupprowind(F);
    EXPECT_SAME(arma::vectorise(I), (arma::Col<int>{0, 2, 1, 4}));
    EXPECT_SAME(xpnd_(arma::vec{7, 9}, I), (arma::vec{7, 7, 9, 9, 9}));

    arma::field<arma::Col<unsigned int>> H(3);
    // H(1) stays empty, so its range is 2 to 1, with the high row one below the low.
    H(0) = arma::Col<unsigned int>{0, 1};
    H(2) = arma::Col<unsigned int>{2, 3, 4};
    arma::Mat<int> J = grouplowupprowind(H);
    EXPECT_SAME(arma::vectorise(J), (arma::Col<int>{0, 2, 2, 1, 1, 4}));
    const char* const rows_msg = "Col::rows(): indices out of bounds or incorrectly used";
    // Such a reversed range cannot be expanded, so each group needs at least one row here.
    EXPECT_ERROR(xpnd_(arma::vec{1, 2, 3}, J), std::out_of_range, rows_msg);
    // the length comes from the last group; uncovered rows stay 0, later groups win
    EXPECT_SAME(xpnd_(arma::vec{1, 2}, arma::Mat<int>{{0, 0}, {2, 3}}), (arma::vec{1, 0, 2, 2}));
    // Row 1 belongs to both ranges and ends up with the second group's value.
    EXPECT_SAME(xpnd_(arma::vec{1, 2}, arma::Mat<int>{{0, 2}, {1, 2}}), (arma::vec{1, 2, 2}));
    // The last group ends at row 1, making the length 2, so the first group's high row of 5 falls
    // outside.
    EXPECT_ERROR(xpnd_(arma::vec{1, 2}, arma::Mat<int>{{0, 5}, {0, 1}}), std::out_of_range, rows_msg);
    EXPECT_ERROR(xpnd_(arma::vec{1}, arma::Mat<int>{{0, -4}}), std::out_of_range, rows_msg);
    EXPECT_ERROR(xpnd_(arma::vec(), I), std::out_of_range, elem_msg);
    // A third value has no row in the two-row index, so surplus values throw instead of being
    // ignored.
    EXPECT_ERROR(xpnd_(arma::vec{1, 2, 3}, I), std::out_of_range, elem_msg);
    // The index needs a second column for the high rows.
    EXPECT_ERROR(xpnd_(arma::vec{1}, arma::Mat<int>(1, 1, arma::fill::zeros)), std::out_of_range,
                 "Mat::col(): index out of bounds");

    arma::field<arma::Col<unsigned int>> P(2);
    P(0) = arma::Col<unsigned int>{2, 0};
    P(1) = arma::Col<unsigned int>{1};
    // Elements are gathered group by group, in each group's own order: positions 2, 0, then 1.
    EXPECT_SAME(sortandrbindgivenuvecfield_(arma::vec{10, 20, 30}, P), (arma::vec{30, 10, 20}));
    EXPECT_EQ(sortandrbindgivenuvecfield_(arma::vec{1}, arma::field<arma::Col<unsigned int>>()).n_elem, 0u);
    // The empty middle group adds nothing here, whereas the expansion above rejects it.
    EXPECT_SAME(sortandrbindgivenuvecfield_(arma::vec{10, 20, 30, 40, 50}, H),
                (arma::vec{10, 20, 30, 40, 50}));
    EXPECT_ERROR(sortandrbindgivenuvecfield_(arma::vec{10, 20}, P), std::out_of_range,
                 "Mat::elem(): index out of bounds");
    // A 2x0 field has rows but no elements, and it throws, unlike the field without any groups,
    // which gives an empty vector.
    arma::field<arma::Col<unsigned int>> none(2, 0);
    EXPECT_ERROR(grouplowupprowind(none), std::out_of_range, "field::operator(): index out of bounds");
    EXPECT_ERROR(sortandrbindgivenuvecfield_(arma::vec{1}, none), std::out_of_range,
                 "field::operator(): index out of bounds");
}
