// Full-conditional draws of the degrees of freedom nu of a Student-t model
// from a grid of candidate values with prior weights.
//
// The model's log-likelihood l_g is evaluated at every grid value in grid
// order, the other parameters held fixed; with c the largest l_g (NaN
// passed over), the posterior probabilities prior_g exp(l_g - c) /
// sum_h prior_h exp(l_h - c) are written to prob (resized to the grid's
// length), and one uniform picks the first grid value whose cumulative
// probability exceeds it. The prior weights are used as given and need not
// sum to 1. When the probabilities are not numbers or all zero (every prior
// weight 0, every l_g -infinity, a NaN l_g), prob is written as computed
// and std::runtime_error is thrown before anything is drawn: no grid value
// can be told from them. An empty grid throws "max(): object has no
// elements"; a prior of another length the "element-wise multiplication"
// size error.
#pragma once

#include <RcppArmadillo.h>

// Linear regression with Student-t errors of squared scale s2.
double nureggen_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double s2,
                 const arma::vec& grid, const arma::vec& prior, arma::vec& prob);
// Binary regression with a t link.
double nubinreggen_(const arma::vec& y, const arma::mat& X, const arma::vec& beta,
                    const arma::vec& grid, const arma::vec& prior, arma::vec& prob);
