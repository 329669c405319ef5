// Draws from finite sets: categories by the inverse-cdf rule, random
// orderings, draws without replacement and random blocks. Every uniform
// comes from rndu_().
//
// Inverse-cdf rule: with running sums c_j = p_0 + ... + p_j of the weights
// as given (not normalised, not tested), one uniform u hits the smallest j
// with u < c_j. When no j qualifies the draw yields 0 (the value 0, the
// category 0, a row of zeros), except when the weights total 1 up to the
// rounding of their sum and u falls in that gap: then the last category with
// positive weight is hit. One uniform is taken per draw, also when there are
// no categories. Categories are counted from the values in the discret1_
// members and from the weights in the discret3_ members.
#pragma once

#include <RcppArmadillo.h>

int discret1_(const arma::Col<int>& x, const arma::vec& p);
arma::vec discret1_(const arma::vec& x, const arma::vec& p, int n);
arma::vec discret3_(const arma::vec& x, const arma::vec& p, int n);
// Row j of X for each draw: an n x (columns of X) matrix.
arma::mat discret3_(const arma::mat& X, const arma::vec& p, int n);
// Weights 1/K for the K values of x.
arma::vec discret1_(const arma::vec& x, int n);
// Categories 1..K with weights 1/K.
arma::Col<int> discrete1_(int K, int n);
// One draw per column of P: the 1-based category, as a double.
arma::vec discret3_(const arma::mat& P);
// One draw per column i of P: V(j, i) for the category j hit.
arma::vec discret3_(const arma::mat& V, const arma::mat& P);
// One element of x drawn by R's sample(x, 1, TRUE, p), which normalises p.
int discret1rcpp_(Rcpp::IntegerVector x, arma::vec p);

// A random ordering: for i = n..2, swap element ceil(i u) - 1 with i - 1.
arma::Col<unsigned int> rndper_(arma::Col<unsigned int> v);
// The rows of [1..r | X] in random order (column 0 gives each row's 1-based
// position in X): for i = r-1..0, swap row ceil((i + 1) u) - 1 with row i.
arma::mat rndper_(const arma::mat& X);
// m elements of v without replacement, in the order drawn.
arma::Col<int> rndintwr_(const arma::Col<int>& v, int m);
arma::Col<unsigned int> rndintwr_(const arma::Col<unsigned int>& v, int m);
// A random partition of 0..k-1 into the blocks of a 1 x B field: each
// position j >= 1 starts a new block when p > u, then the blocks take
// consecutive runs of a random ordering of 0..k-1 (2(k - 1) uniforms in
// all). rndblocks_ sorts each block ascending; rndblock_ keeps the order of
// the permutation.
arma::field<arma::Col<unsigned int>> rndblocks_(int k, double p);
arma::field<arma::Col<unsigned int>> rndblock_(int k, double p);
