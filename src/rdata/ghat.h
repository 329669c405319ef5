// Pointwise posterior means and standard deviations of the smooth functions
// g_j = B_j beta_j at the data, over the kept draws (divisor G).
#pragma once

#include <RcppArmadillo.h>

// W: block designs indexed like the block-size vector q (W(0), the linear
// block, is not read); draws: coefficients x kept draws. Returns ghat, n x K,
// and writes the standard deviations to gsd; column j - 1 is smooth block j.
arma::mat calculateghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws, int n,
                            arma::mat& gsd);

// Three-type cell models: W is a 2 x 2 field of full designs; two cells are
// stacked and the smooth blocks' columns taken from the joined design. The
// first 3 (c), 2 (n, a) or 1 (nnoz, anoz) entries of q are parametric blocks.
arma::mat calculateWcghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd);
arma::mat calculateWnghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd);
arma::mat calculateWnnozghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                 arma::mat& gsd);
arma::mat calculateWaghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd);
arma::mat calculateWanozghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                 arma::mat& gsd);

// calculateghatgsd_ on the first nn(0,0) rows of every block design
// (which = 1) or on the nn(1,0) rows after them (otherwise).
arma::mat calculateghatgsdycia_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                arma::field<int> nn, int which, arma::mat& gsd);

namespace kv {

// calculateghatgsd_ from the draws in the rows of X (kept draws x
// coefficients, the transpose of its draws), read in place.
arma::mat ghatfromrows(const arma::field<arma::mat>& W, const arma::Col<int>& q,
                       const arma::mat& X, int n, arma::mat& gsd);

}  // namespace kv
