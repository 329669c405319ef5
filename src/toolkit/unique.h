// Distinct values with counts and 1-based labels, and sorting by a column.
#pragma once

#include <RcppArmadillo.h>

// The distinct values u of x in ascending order; counts_k is the number of
// elements equal to u_k and labels_i = k + 1 for x_i equal to u_k. x is read
// before labels is written, so x and labels may be the same object.
arma::vec matuniq_(const arma::vec& x, arma::vec& counts, arma::Col<int>& labels);
arma::vec matuniq_(const arma::vec& x, arma::Col<int>& counts, arma::Col<int>& labels);
arma::Col<int> matuniq_(const arma::Col<int>& x, arma::vec& counts, arma::Col<int>& labels);
arma::Col<int> matuniq_(const arma::Col<int>& x, arma::Col<int>& counts, arma::Col<int>& labels);
// Keyed by column 0 of X: one row per distinct key in ascending order, each
// the LAST row of X carrying that key; counts and labels as for matuniq_.
arma::mat matuniqm_(const arma::mat& X, arma::vec& counts, arma::Col<int>& labels);
// The rows of X in ascending order of column c (1-based).
arma::mat sortc_(const arma::mat& X, int c);
// The distinct values of x; sorted receives x in ascending order and order
// the 1-based sort permutation. counts is not resized on entry: it must hold
// at least as many elements as there are distinct values, and leaves with
// exactly that many.
arma::vec uniquec_(arma::vec x, arma::vec& counts, arma::vec& sorted,
                   arma::Col<unsigned int>& order);
