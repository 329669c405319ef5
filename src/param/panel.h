// Linear panel model with unit random effects: for unit i with T_i rows,
// y_i = X_i beta + W_i b_i + e_i, b_i ~ N_q(0, D^-1) with D the random-effects
// PRECISION, e_i ~ N(0, s2 I). Integrated over b_i, y_i ~ N(X_i beta, V_i)
// with V_i = s2 I + W_i D^-1 W_i'.
//
// Rows are stacked unit by unit from row 0, unit i taking the next T(i) rows
// of y, X and W (T(i) >= 1); rows after the last unit and entries of T after
// position n - 1 are not read. Per unit only q x q systems are solved or
// inverted: V_i itself is never formed. n and the column counts are read
// only where stated.
#pragma once

#include <RcppArmadillo.h>

// (s^-1 I_n + A B^-1 A')^-1 = s I - s^2 A (B + s A'A)^-1 A' for A n x q and
// B q x q, exactly symmetric. With s = 1/s2, A = W_i, B = D: V_i^-1.
arma::mat matinverse3(int n, double s, const arma::mat& A, const arma::mat& B);

// sum over units of log N(y_i; X_i beta, V_i); 0 for n <= 0. k and q are not
// read.
double likpanelg(const arma::vec& y, int n, const arma::mat& X, int k, const arma::mat& W, int q,
                 const arma::Col<int>& T, const arma::vec& beta, double s2, const arma::mat& D);
// The same log-likelihood at theta = (beta (k), log s2, the lower factor L of
// the random-effects COVARIANCE D^-1 = L L' packed row by row with each
// diagonal entry as its logarithm (q(q+1)/2)); further elements of theta are
// ignored. Unconstrained, for numerical maximisation.
double likpanelgformax(const arma::vec& theta, const arma::vec& y, int n, const arma::mat& X, int k,
                       const arma::mat& W, int q, const arma::Col<int>& T);

// The full conditional of beta given s2 and D with the random effects
// integrated out, for the prior beta ~ N(b0, B0inv^-1): returns the posterior
// precision B1inv = B0inv + sum X_i' V_i^-1 X_i and writes the mean b1, the
// solution of B1inv b1 = B0invb0 + sum X_i' V_i^-1 y_i (b1 is left as it was
// when the solve fails). k must equal cols(X); q and the last argument are
// neither read nor written.
arma::mat betapanelupdate_(const arma::vec& y, int n, const arma::mat& X, int k, const arma::mat& W,
                           int q, const arma::Col<int>& T, double s2, const arma::mat& D,
                           const arma::mat& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                           arma::mat& unused);

// Draws b_i ~ N(bhat_i, P_i^-1) for units 0 .. n-1 in turn, q normals each,
// with P_i = D + W_i'W_i / s2 and P_i bhat_i = W_i'(y_i - X_i beta) / s2
// (mean and draw from one Cholesky factor of a P_i that is exactly symmetric
// and positive definite; else the general solve and rndmvn1_);
// returns the q x n matrix of draws and writes W_i b_i into the rows of unit
// i of Wb, which must already hold them; its other rows keep their values,
// and on failure Wb is left as it was. q must equal cols(W); k is not read.
arma::mat bipanelgen_(const arma::vec& y, int n, const arma::mat& X, int k, const arma::mat& W,
                      int q, const arma::Col<int>& T, const arma::vec& beta, double s2,
                      const arma::mat& D, arma::vec& Wb);
