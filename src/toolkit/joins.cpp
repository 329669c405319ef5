/*
 * Gives each combination of scalar, vector and matrix operands a join with a fixed return type,
 * and adds block-diagonal, replication and field helpers. The joins leave the check of matching
 * sizes to Armadillo, which throws on a mismatch. The block and field helpers address their output
 * by first and last index, so they need non-empty operands.
 */
#include "toolkit/joins.h"

#include <stdexcept>

arma::vec rbind_(double a, double b) { return arma::vec{a, b}; }
arma::Col<int> rbind_(int a, int b) { return arma::Col<int>{a, b}; }
arma::vec rbind_(const arma::vec& x, const arma::vec& y) { return arma::join_cols(x, y); }
// This name has a single signature, so it can be passed as a function without choosing among the
// rbind_ overloads.
arma::vec rbindvv_(const arma::vec& x, const arma::vec& y) { return rbind_(x, y); }
arma::vec rbind_(const arma::vec& x, double a) { return arma::join_cols(x, arma::vec{a}); }
arma::vec rbind_(double a, const arma::vec& x) { return arma::join_cols(arma::vec{a}, x); }
arma::mat rbind_(const arma::rowvec& x, const arma::rowvec& y) { return arma::join_cols(x, y); }
arma::mat rbind_(const arma::mat& A, const arma::mat& B) { return arma::join_cols(A, B); }
arma::Col<int> rbind_(const arma::Col<int>& x, const arma::Col<int>& y) {
    return arma::join_cols(x, y);
}
arma::Col<int> rbind_(const arma::Col<int>& x, int a) {
    return arma::join_cols(x, arma::Col<int>{a});
}
arma::Col<int> rbind_(int a, const arma::Col<int>& x) {
    return arma::join_cols(arma::Col<int>{a}, x);
}
arma::Col<unsigned int> rbind_(const arma::Col<unsigned int>& x, int a) {
    // The cast is explicit because a braced list does not accept a narrowing int; -1 becomes
    // 4294967295.
    return arma::join_cols(x, arma::Col<unsigned int>{static_cast<unsigned int>(a)});
}

arma::rowvec cbind_(double a, double b) { return arma::rowvec{a, b}; }
arma::rowvec cbind_(const arma::rowvec& x, const arma::rowvec& y) {
    return arma::join_rows(x, y);
}
arma::rowvec cbind_(const arma::rowvec& x, double a) {
    return arma::join_rows(x, arma::rowvec{a});
}
arma::mat cbind_(const arma::vec& x, const arma::vec& y) { return arma::join_rows(x, y); }
arma::mat cbindvv_(const arma::vec& x, const arma::vec& y) { return cbind_(x, y); }
arma::mat cbind_(const arma::vec& x, const arma::mat& M) { return arma::join_rows(x, M); }
arma::mat cbindvm_(const arma::vec& x, const arma::mat& M) { return cbind_(x, M); }
arma::mat cbindmv_(const arma::mat& M, const arma::vec& x) { return arma::join_rows(M, x); }
arma::mat cbind_(const arma::mat& A, const arma::mat& B) { return arma::join_rows(A, B); }

arma::mat blockdiag_(const arma::mat& A, const arma::mat& B) {
    const arma::uword ra = A.n_rows, ca = A.n_cols, rb = B.n_rows, cb = B.n_cols;
    // The zero fill supplies both off-diagonal blocks, since only the diagonal ones are assigned.
    // A 2 x 3 A and a 1 x 1 B give a 3 x 4 result with B at row 2, column 3.
    arma::mat out(ra + rb, ca + cb, arma::fill::zeros);
    // an empty block makes an end index wrap below zero, which submat rejects
    out.submat(0, 0, ra - 1, ca - 1) = A;
    out.submat(ra, ca, ra + rb - 1, ca + cb - 1) = B;
    return out;
}

namespace {
void check_count(int n, const char* what) {
    // repmat takes unsigned counts, so a negative n would turn into a huge one; the check has to
    // come first. Zero passes and gives a matrix with no copies.
    if (n < 0) throw std::invalid_argument(std::string(what) + ": negative number of copies");
}
}  // namespace

arma::mat reprow_(const arma::rowvec& x, int n) {
    check_count(n, "reprow_()");
    return arma::repmat(x, n, 1);
}

arma::mat repcol_(const arma::vec& x, int n) {
    check_count(n, "repcol_()");
    return arma::repmat(x, 1, n);
}

namespace {
// One body for the vector and matrix overloads. Columns after the first are not read, and with 2
// and 3 rows A fills rows 0 to 1 and B rows 2 to 4.
template <typename T>
arma::field<T> merge_first_columns(const arma::field<T>& A, const arma::field<T>& B) {
    const arma::uword ra = A.n_rows, rb = B.n_rows;
    arma::field<T> out(ra + rb, 1);
    // subfield rejects an empty or three-dimensional operand
    out.subfield(0, 0, ra - 1, 0) = A.subfield(0, 0, ra - 1, 0);
    // The target range starts at ra and spans rb rows, the same shape as the source, which the
    // assignment requires.
    out.subfield(ra, 0, ra + rb - 1, 0) = B.subfield(0, 0, rb - 1, 0);
    return out;
}
}  // namespace

arma::field<arma::vec> mergecolvecfield_(const arma::field<arma::vec>& A,
                                         const arma::field<arma::vec>& B) {
    return merge_first_columns(A, B);
}
arma::field<arma::mat> mergecolvecfield_(const arma::field<arma::mat>& A,
                                         const arma::field<arma::mat>& B) {
    return merge_first_columns(A, B);
}
