// Vectorisation, reshaping, lags, diagonals and element extraction and
// insertion at 0-based positions.
#pragma once

#include <RcppArmadillo.h>

arma::vec vecc_(const arma::vec& x);
// The columns of X one after the other.
arma::vec vecc_(const arma::mat& X);
// The rows of X one after the other.
arma::vec vecr_(const arma::mat& X);
// r x floor(n/r), filled column by column; trailing elements are dropped.
// r must be positive.
arma::mat vectomatbycol_(const arma::vec& x, int r);
// floor(n/c) x c, filled row by row; trailing elements are dropped. c must be
// positive.
arma::mat vectomatbyrow_(const arma::vec& x, int c);

// x shifted down by k places (0 <= k < n) with k leading zeros.
arma::vec lag_(const arma::vec& x, int k);
// X shifted down by k rows with k leading zero rows.
arma::mat lagmat_(const arma::mat& X, int k);

arma::vec diag_(const arma::mat& X);
// X with its min(r, c) diagonal elements replaced by d.
arma::mat diagrv_(arma::mat X, const arma::vec& d);
arma::cx_mat diagrv_(arma::cx_mat X, const arma::cx_vec& d);

// y_i = x(idx_i).
arma::vec vecxtrct_(const arma::vec& x, const arma::Col<unsigned int>& idx);
// x(idx_i) = v_i in order of i, in place; a repeated position keeps the later
// value.
void vecinsrt_(arma::vec& x, const arma::vec& v, const arma::Col<unsigned int>& idx);
