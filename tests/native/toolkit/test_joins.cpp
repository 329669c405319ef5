/*
 * Checks the toolkit's stacking, joining, block-diagonal, replication and field-merging helpers
 * against R or against small matrices written out by hand. Where R serves as reference, operands
 * are created in the R session, copied into Armadillo objects, passed to the helper, and compared
 * with an R expression on the same data. The remaining checks pin down shapes with a zero
 * dimension and the exception type, mostly with its exact message, for operands that do not fit.
 * Each test creates its own operands, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
// Named after the operation and not the dimension it mentions: stacking rows fails on unequal
// column counts, joining columns on unequal row counts.
const char* const rows_msg = "join_cols() / join_vert(): number of columns must be the same";
const char* const cols_msg = "join_rows() / join_horiz(): number of rows must be the same";
const char* const submat_msg = "Mat::submat(): indices out of bounds or incorrectly used";

}  // namespace

TEST(Joins, StackingAndJoiningMatchR) {
    rtest::eval("A <- matrix(c(1, 2, 3, 4, 5, 6), 2); B <- matrix(c(7, 8, 9), 1);"
                "x <- c(1.5, -2, 3); y <- c(4, 5.25, 6)");
    arma::mat A = rtest::mat("A"), B = rtest::mat("B");
    arma::vec x = rtest::vec("x"), y = rtest::vec("y");
    EXPECT_SAME(rbind_(A, B), rtest::mat("rbind(A, B)"));
    EXPECT_SAME(cbind_(A, arma::mat(rtest::mat("cbind(c(0, 1))"))), rtest::mat("cbind(A, c(0, 1))"));
    // R's rbind(x, y) would lay the two vectors out as rows, giving 2 x 3. Column vectors stack
    // into one 6 x 1 column here, so the reference is cbind(c(x, y)).
    EXPECT_SAME(rbind_(x, y), rtest::mat("cbind(c(x, y))"));
    EXPECT_SAME(rbindvv_(x, y), rtest::mat("cbind(c(x, y))"));
    EXPECT_SAME(cbind_(x, y), rtest::mat("cbind(x, y)"));
    EXPECT_SAME(cbindvv_(x, y), rtest::mat("cbind(x, y)"));
    arma::mat M = rtest::mat("matrix(1:6, 3)");
    EXPECT_SAME(cbind_(x, M), rtest::mat("cbind(x, matrix(1:6, 3))"));
    EXPECT_SAME(cbindvm_(x, M), rtest::mat("cbind(x, matrix(1:6, 3))"));
    EXPECT_SAME(cbindmv_(M, x), rtest::mat("cbind(matrix(1:6, 3), x)"));
    // Row vectors do follow R's rbind and give 2 x 3, while joining them side by side gives a
    // single row of six.
    EXPECT_SAME(rbind_(arma::rowvec(x.t()), arma::rowvec(y.t())), rtest::mat("rbind(x, y)"));
    EXPECT_SAME(cbind_(arma::rowvec(x.t()), arma::rowvec(y.t())), rtest::mat("rbind(c(x, y))"));
}

TEST(Joins, ScalarForms) {
    EXPECT_SAME(rbind_(1.5, 2.5), (arma::vec{1.5, 2.5}));
    arma::rowvec r = cbind_(1.5, 2.5);
    EXPECT_SAME(r, (arma::mat{{1.5, 2.5}}));
    EXPECT_SAME(cbind_(r, 7.0), (arma::mat{{1.5, 2.5, 7.0}}));
    EXPECT_SAME(rbind_(arma::vec{1, 2}, 3.0), (arma::vec{1, 2, 3}));
    EXPECT_SAME(rbind_(0.5, arma::vec{1, 2}), (arma::vec{0.5, 1, 2}));
    // A default arma::vec is 0 x 1, so stacking a scalar on either side of it leaves a 1 x 1
    // result.
    EXPECT_SAME(rbind_(arma::vec(), 4.0), arma::mat(1, 1, arma::fill::value(4.0)));
    EXPECT_SAME(rbind_(4.0, arma::vec()), arma::mat(1, 1, arma::fill::value(4.0)));
    EXPECT_SAME(rbind_(3, -4), (arma::Col<int>{3, -4}));
    EXPECT_SAME(rbind_(arma::Col<int>{1, 2}, 3), (arma::Col<int>{1, 2, 3}));
    EXPECT_SAME(rbind_(0, arma::Col<int>{1, 2}), (arma::Col<int>{0, 1, 2}));
    EXPECT_SAME(rbind_(arma::Col<int>{1}, arma::Col<int>{2, 3}), (arma::Col<int>{1, 2, 3}));
    // The int is converted to the element type of the column, so -1 wraps modulo 2^32 to
    // 4294967295.
    arma::Col<unsigned int> u = rbind_(arma::Col<unsigned int>{1, 2}, -1);
    EXPECT_SAME(u, (arma::Col<unsigned int>{1, 2, 4294967295u}));
}

TEST(Joins, EmptyOperandRules) {
    // a 0 x 0 matrix joins with anything; an empty column stacks with columns
    EXPECT_SAME(rbind_(arma::vec(), arma::vec{1, 2}), (arma::vec{1, 2}));
    EXPECT_SAME(cbind_(arma::vec{1, 2, 3}, arma::mat()), (arma::vec{1, 2, 3}));
    EXPECT_SAME(rbind_(arma::mat(), arma::mat(2, 3, arma::fill::ones)), arma::mat(2, 3, arma::fill::ones));
    EXPECT_SAME(cbind_(arma::mat(2, 2, arma::fill::eye), arma::mat()), arma::mat(2, 2, arma::fill::eye));
    // vectors are never 0 x 0
    EXPECT_ERROR(cbind_(arma::vec{1, 2, 3}, arma::mat(2, 2)), std::logic_error, cols_msg);
    EXPECT_ERROR(cbind_(arma::vec{1, 2}, arma::vec{1}), std::logic_error, cols_msg);
    // The empty column has 0 rows against 1, and being 0 x 1 it does not get the exemption of a 0
    // x 0 matrix.
    EXPECT_ERROR(cbind_(arma::vec(), arma::vec{1}), std::logic_error, cols_msg);
    EXPECT_ERROR(cbindmv_(arma::mat(2, 2), arma::vec{1}), std::logic_error, cols_msg);
    EXPECT_ERROR(rbind_(arma::mat(2, 2), arma::mat(2, 3)), std::logic_error, rows_msg);
    EXPECT_ERROR(rbind_(arma::rowvec{1, 2}, arma::rowvec{1}), std::logic_error, rows_msg);
    EXPECT_ERROR(rbind_(arma::rowvec{1, 2}, arma::rowvec()), std::logic_error, rows_msg);
    // An empty row vector is 1 x 0: its one row matches, so it joins and adds no columns, whereas
    // stacking it above fails on 2 columns against 0.
    EXPECT_SAME(cbind_(arma::rowvec{1, 2}, arma::rowvec()), (arma::mat{{1, 2}}));
}

TEST(Joins, BlockDiagonalMatchesR) {
    rtest::eval("bd <- function(A, B) { M <- matrix(0, nrow(A) + nrow(B), ncol(A) + ncol(B));"
                "M[seq_len(nrow(A)), seq_len(ncol(A))] <- A;"
                "M[nrow(A) + seq_len(nrow(B)), ncol(A) + seq_len(ncol(B))] <- B; M }");
    EXPECT_SAME(blockdiag_(arma::mat(1, 1, arma::fill::value(2.0)), arma::mat(2, 2, arma::fill::eye)),
                (arma::mat{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    rtest::eval("A <- matrix(1:6, 2); B <- matrix(7:8, 1)");
    arma::mat D = blockdiag_(rtest::mat("A"), rtest::mat("B"));
    // A is 2 x 3 and B is 1 x 2, so B lands in row 3, columns 4 and 5, of a 3 x 5 result that is
    // zero elsewhere.
    EXPECT_SAME(D, rtest::mat("bd(A, B)"));
    EXPECT_EQ(D.n_rows, 3u);
    EXPECT_EQ(D.n_cols, 5u);
    // nested calls build larger block-diagonal matrices
    rtest::eval("C <- matrix(c(4, 1, 1, 3), 2)");
    EXPECT_SAME(blockdiag_(blockdiag_(rtest::mat("A"), rtest::mat("B")), rtest::mat("C")),
                rtest::mat("bd(bd(A, B), C)"));
    // Unlike the joins, the block form refuses a 0 x 0 operand too, and one zero dimension is
    // enough for the error on either side.
    for (const arma::mat& empty : {arma::mat(), arma::mat(0, 2), arma::mat(2, 0)}) {
        EXPECT_ERROR(blockdiag_(empty, arma::mat(2, 2)), std::out_of_range, submat_msg);
        EXPECT_ERROR(blockdiag_(arma::mat(2, 2), empty), std::out_of_range, submat_msg);
    }
}

TEST(Joins, Replication) {
    EXPECT_SAME(reprow_(arma::rowvec{1, 2}, 3), (arma::mat{{1, 2}, {1, 2}, {1, 2}}));
    EXPECT_SAME(repcol_(arma::vec{1, 2}, 3), (arma::mat{{1, 1, 1}, {2, 2, 2}}));
    // A count of zero keeps the other dimension, so the result is 0 x 2 here and 2 x 0 for the
    // column form; a negative count throws.
    arma::mat none = reprow_(arma::rowvec{1, 2}, 0);
    EXPECT_EQ(none.n_rows, 0u);
    EXPECT_EQ(none.n_cols, 2u);
    none = repcol_(arma::vec{1, 2}, 0);
    EXPECT_EQ(none.n_rows, 2u);
    EXPECT_EQ(none.n_cols, 0u);
    EXPECT_THROW(reprow_(arma::rowvec{1}, -1), std::invalid_argument);
    EXPECT_THROW(repcol_(arma::vec{1}, -1), std::invalid_argument);
}

TEST(Joins, MergeFieldsTakesFirstColumnsAsCopies) {
    arma::field<arma::vec> A(2, 2), B(1, 1);
    A(0, 0) = arma::vec{1};
    A(1, 0) = arma::vec{2, 3};
    // Sits in the second column of A, so it must not appear in the merged field, which holds {1},
    // {2, 3} and {4} in that order.
    A(0, 1) = arma::vec{99};
    B(0, 0) = arma::vec{4};
    arma::field<arma::vec> F = mergecolvecfield_(A, B);
    ASSERT_EQ(F.n_rows, 3u);
    ASSERT_EQ(F.n_cols, 1u);
    EXPECT_EQ(F(0)(0), 1.0);
    EXPECT_EQ(F(1)(1), 3.0);
    EXPECT_EQ(F(2)(0), 4.0);
    // Changing the source after the merge shows that the result owns its elements.
    A(0, 0)(0) = -1;
    EXPECT_EQ(F(0)(0), 1.0);

    arma::field<arma::mat> P(1, 1), Q(2, 1);
    P(0) = arma::mat(2, 2, arma::fill::eye);
    Q(0) = arma::mat(1, 3, arma::fill::ones);
    Q(1) = arma::mat(1, 1, arma::fill::value(5.0));
    arma::field<arma::mat> G = mergecolvecfield_(P, Q);
    ASSERT_EQ(G.n_rows, 3u);
    EXPECT_EQ(G(1).n_cols, 3u);
    EXPECT_EQ(G(2)(0, 0), 5.0);

    const char* const msg = "field::subfield(): indices out of bounds or incorrectly used";
    // Both fields need a first column to take: an empty field and a 2 x 0 field are out of bounds,
    // while a field with two slices fails earlier on its dimensions.
    EXPECT_ERROR(mergecolvecfield_(arma::field<arma::vec>(), B), std::out_of_range, msg);
    EXPECT_ERROR(mergecolvecfield_(A, arma::field<arma::vec>(2, 0)), std::out_of_range, msg);
    EXPECT_ERROR(mergecolvecfield_(arma::field<arma::mat>(1, 1, 2), Q), std::logic_error,
                 "field::subfield(): field must be 2D");
}
