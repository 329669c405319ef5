// Joins, stacking and block-diagonal assembly. A 0 x 0 operand joins with
// anything and contributes nothing; vectors are never 0 x 0.
#pragma once

#include <RcppArmadillo.h>

// Vertical stacking: the second operand goes below the first.
arma::vec rbind_(double a, double b);
arma::Col<int> rbind_(int a, int b);
arma::vec rbind_(const arma::vec& x, const arma::vec& y);
arma::vec rbindvv_(const arma::vec& x, const arma::vec& y);
arma::vec rbind_(const arma::vec& x, double a);
arma::vec rbind_(double a, const arma::vec& x);
arma::mat rbind_(const arma::rowvec& x, const arma::rowvec& y);
arma::mat rbind_(const arma::mat& A, const arma::mat& B);
arma::Col<int> rbind_(const arma::Col<int>& x, const arma::Col<int>& y);
arma::Col<int> rbind_(const arma::Col<int>& x, int a);
arma::Col<int> rbind_(int a, const arma::Col<int>& x);
// a is converted to unsigned (modulo 2^32).
arma::Col<unsigned int> rbind_(const arma::Col<unsigned int>& x, int a);

// Horizontal joining: the second operand goes to the right of the first.
arma::rowvec cbind_(double a, double b);
arma::rowvec cbind_(const arma::rowvec& x, const arma::rowvec& y);
arma::rowvec cbind_(const arma::rowvec& x, double a);
arma::mat cbind_(const arma::vec& x, const arma::vec& y);
arma::mat cbindvv_(const arma::vec& x, const arma::vec& y);
arma::mat cbind_(const arma::vec& x, const arma::mat& M);
arma::mat cbindvm_(const arma::vec& x, const arma::mat& M);
arma::mat cbindmv_(const arma::mat& M, const arma::vec& x);
arma::mat cbind_(const arma::mat& A, const arma::mat& B);

// [A 0; 0 B]; A and B need at least one row and one column each.
arma::mat blockdiag_(const arma::mat& A, const arma::mat& B);
// n copies of the row x stacked (n x length(x)); n copies of the column x
// side by side (length(x) x n). n must not be negative.
arma::mat reprow_(const arma::rowvec& x, int n);
arma::mat repcol_(const arma::vec& x, int n);

// The first column of A followed by the first column of B, as one column of
// deep copies.
arma::field<arma::vec> mergecolvecfield_(const arma::field<arma::vec>& A,
                                         const arma::field<arma::vec>& B);
arma::field<arma::mat> mergecolvecfield_(const arma::field<arma::mat>& A,
                                         const arma::field<arma::mat>& B);
