/*
 * Checks the functions that build and convert small matrices and vectors: dimension counts,
 * constant and permutation matrices, spaced sequences and element type conversions. Several
 * sequence functions share a name and differ by argument type, so seqa_(0, 10, 4) takes the
 * integer version and seqa_(2.0, 9.0, 1) the double one; the form of the literals matters. Double
 * sequences are compared with R, integer ones with hand-worked values.
 */
#include <gtest/gtest.h>

#include <limits>

#include "close.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(Shapes, CountsAndConstants) {
    EXPECT_EQ(rows_(arma::mat(3, 4)), 3);
    EXPECT_EQ(cols_(arma::mat(3, 4)), 4);
    EXPECT_EQ(rows_(arma::vec()), 0);
    // An empty Armadillo column vector has the shape 0x1, not 0x0.
    EXPECT_EQ(cols_(arma::vec()), 1);
    EXPECT_EQ(rows_(arma::Col<unsigned int>(5)), 5);
    EXPECT_EQ(rows_(arma::Col<int>(2)), 2);
    EXPECT_EQ(zeros_(2, 3).n_cols, 3u);
    EXPECT_EQ(arma::accu(ones_(2, 3)), 6.0);
    EXPECT_EQ(zerosr_(4).n_cols, 4u);
    EXPECT_EQ(onesr_(4).n_rows, 1u);
    EXPECT_EQ(arma::accu(ones_(3)), 3.0);
    EXPECT_SAME(eye_(3), arma::mat(3, 3, arma::fill::eye));
    arma::cx_mat c = eyecx_(2);
    EXPECT_EQ(c(1, 1), std::complex<double>(1, 0));
    EXPECT_EQ(c(0, 1), std::complex<double>(0, 0));
}

TEST(Shapes, PermutationMatrix) {
    // Row i gets its 1 in the column named by the i-th entry, counted from 1: the leading 2 puts
    // the first row's 1 in the second column.
    arma::mat P = permutation_(arma::Col<int>{2, 3, 1});
    arma::mat want = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    EXPECT_SAME(P, want);
    EXPECT_EQ(permutation_(arma::Col<int>()).n_elem, 0u);
    // repeated positions are allowed
    EXPECT_EQ(arma::accu(permutation_(arma::Col<int>{1, 1}).col(0)), 2.0);
    // For three entries the valid positions are 1 to 3, so 0, -1 and 4 lie just outside or beyond
    // the ends.
    for (int bad : {0, -1, 4}) {
        try {
            permutation_(arma::Col<int>{1, 2, bad});
            ADD_FAILURE() << "no error for position " << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Mat::operator(): index out of bounds");
        }
    }
}

TEST(Shapes, EquallySpacedDoublesMatchR) {
    struct Case { double a, b; int n; const char* r; };
    for (const Case& c : {Case{0, 1, 5, "seq(0, 1, length.out = 5)"},
                          Case{1, 0, 3, "seq(1, 0, length.out = 3)"},
                          Case{-2.5, 7.25, 11, "seq(-2.5, 7.25, length.out = 11)"},
                          Case{3, 3, 4, "seq(3, 3, length.out = 4)"}}) {
        arma::vec want = rtest::vec(c.r);
        arma::mat m = seqa_(c.a, c.b, c.n);
        EXPECT_EQ(m.n_cols, 1u);
        EXPECT_CLOSE(arma::vec(m), want, within::abs(1e-15)) << c.r;
        arma::vec v = seqav_(c.a, c.b, c.n);
        EXPECT_CLOSE(v, want, within::abs(1e-15)) << c.r;
        EXPECT_EQ(v(c.n - 1), c.b);  // the end point is exact
    }
    // A sequence of length one holds the end point, not the start.
    EXPECT_EQ(seqa_(2.0, 9.0, 1)(0), 9.0);
    // The empty results differ in shape: seqa_ gives a 0x0 matrix, seqav_ a 0x1 column.
    EXPECT_EQ(seqa_(2.0, 9.0, 0).n_rows, 0u);
    EXPECT_EQ(seqa_(2.0, 9.0, 0).n_cols, 0u);
    EXPECT_EQ(seqav_(2.0, 9.0, 0).n_cols, 1u);
}

TEST(Shapes, EquallySpacedIntegersTruncate) {
    // The exact points are 0, 3.33, 6.67 and 10, and each is cut toward zero, not rounded, so 6.67
    // becomes 6.
    EXPECT_SAME(seqa_(0, 10, 4), (arma::Col<int>{0, 3, 6, 10}));
    EXPECT_SAME(seqa_(10, 0, 4), (arma::Col<int>{10, 6, 3, 0}));
    EXPECT_SAME(seqa_(-3, 3, 3), (arma::Col<int>{-3, 0, 3}));
    EXPECT_SAME(seqa_(4, 7, 1), arma::Col<int>{7});
    EXPECT_EQ(seqa_(4, 7, 0).n_elem, 0u);
    // extreme bounds: the difference does not overflow
    arma::Col<int> e = seqa_(INT_MIN, INT_MAX, 3);
    EXPECT_EQ(e(0), INT_MIN);
    // The exact midpoint is -0.5, which truncates to 0.
    EXPECT_EQ(e(1), 0);
    EXPECT_EQ(e(2), INT_MAX);
}

TEST(Shapes, SteppedSequences) {
    arma::vec s = seqaby_(0.1, 0.1, 3);
    // The comparison is exact, so the accumulated rounding error is part of the expected value.
    EXPECT_EQ(s(2), 0.1 + 0.1 + 0.1);
    EXPECT_EQ(s(2), 0.30000000000000004);
    EXPECT_EQ(seqaby_(2.5, 1.0, 1)(0), 2.5);
    // The third argument is the length, not the end point.
    EXPECT_SAME(seqaby_(3, -2, 4), (arma::Col<int>{3, 1, -1, -3}));
    // Unlike seqa_, which returns an empty result for 0, this function needs a length of at least
    // 1.
    for (int n : {0, -1}) {
        EXPECT_THROW(seqaby_(1.0, 1.0, n), std::logic_error);
        EXPECT_THROW(seqaby_(1, 1, n), std::logic_error);
    }
    try {
        // The loop above already requires an error for length 0; this block checks only its text.
        seqaby_(1.0, 1.0, 0);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Col::row(): indices out of bounds or incorrectly used");
    }
    EXPECT_SAME(seqai_(0, 1, 4), (arma::Col<unsigned int>{0, 1, 2, 3}));
    // The arithmetic is unsigned: the step after 0 wraps around to the largest 32-bit value.
    EXPECT_SAME(seqai_(5, -1, 7), (arma::Col<unsigned int>{5, 4, 3, 2, 1, 0, 4294967295u}));
    EXPECT_EQ(seqai_(0, 1, 0).n_elem, 0u);
}

TEST(Shapes, ElementTypeConversions) {
    // Finite values are cut toward zero and clamped to the int range, so 1e12 gives INT_MAX. NaN
    // and both infinities give 0 and are not clamped.
    arma::Col<int> i = vectoivec_(arma::vec{-2.7, 2.7, nan_, inf, -inf, 0.0, 1e12, -1e12});
    EXPECT_SAME(i, (arma::Col<int>{-2, 2, 0, 0, 0, 0, INT_MAX, INT_MIN}));
    arma::Mat<int> m = mattoimat_(arma::mat{{1.9, -0.5}, {nan_, 3.0}});
    // vectorise() reads column by column, so the NaN of the second row comes second.
    EXPECT_SAME(arma::vectorise(m), (arma::Col<int>{1, 0, 0, 3}));
    arma::Mat<unsigned int> u = imattoumat_(arma::Mat<int>{{-1, 3}});
    // A negative entry becomes 0 here; it does not wrap as in seqai_.
    EXPECT_EQ(u(0, 0), 0u);
    EXPECT_EQ(u(0, 1), 3u);
    // against R's truncation for finite values
    arma::vec x = rtest::vec("c(-5.5, -0.1, 0.9, 123456.7)");
    EXPECT_SAME(arma::conv_to<arma::vec>::from(vectoivec_(x)),
                rtest::vec("as.integer(trunc(c(-5.5, -0.1, 0.9, 123456.7)))"));
}
