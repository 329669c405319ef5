// Seemingly unrelated regressions: d equations on the same n observations,
// equation j with k_j regressors, K = k_0 + ... + k_{d-1} coefficients
// stacked equation by equation, errors e_i ~ N_d(0, W^-1) per observation.
//
// Stacked layout, observation-major: y[i d + j] is equation j's response of
// observation i; row i d + j of the design Xs ((n d) x K) holds equation j's
// regressors of observation i in equation j's columns and zeros elsewhere.
// Rows i d .. i d + d - 1 form the observation's block X_i (d x K) and y_i.
// Residual blocks e_i = y_i - X_i beta are the columns of the d x n matrix
// vectomatbycol_(e, d).
//
// The Student-t members write the errors as scale mixtures with one weight
// lam_i per observation: observation i's terms enter multiplied by lam_i^2.
#pragma once

#include <RcppArmadillo.h>

// The stacked design of X (n rows, equation j in the columns c_j .. c_j +
// k_j - 1 after the columns of the equations before it); columns after the
// last equation are not read.
arma::mat suremat_(const arma::mat& X, const arma::Col<int>& k);

// Row i: b times rows i p .. i p + p - 1 of W, p = length(b), for the
// floor(rows(W) / p) complete groups; rows after them are not read. Throws
// std::invalid_argument for an empty b.
arma::mat multbpWsure_(const arma::rowvec& b, const arma::mat& W);

// The full conditional of beta given W for the prior N(B0inv^-1 c, B0inv^-1)
// (c = B0inv b0, K x 1): returns B1inv = B0inv + sum X_i' W X_i, writes the
// mean b1 (B1inv b1 = c + sum X_i' W y_i, by the general solver) and
// B1 = B1inv^-1. For d = 1, X'X and X'y over all rows of X and y with the
// precision 1/(1/W(0,0)), and b1 = B1 (c + h X'y).
arma::mat betasureupdate_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::mat& W,
                          int d, const arma::mat& c, const arma::mat& B0inv, arma::vec& b1,
                          arma::mat& B1);
// One draw from that full conditional (rndmvn1_ with precision B1inv); with
// flag 1 lnord is its log density at point, otherwise 0.
arma::vec betasuregen_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::mat& W,
                       int d, const arma::mat& c, const arma::mat& B0inv, const arma::vec& point,
                       int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord);
// The Wishart full conditional of W given beta for the prior with inverse
// scale R0inv and nu0 degrees of freedom: returns the scale
// (R0inv + S)^-1, S = sum e_i e_i', writes nu1 = n + nu0 and s = vech_(S).
// K is not read.
arma::mat ominvsureupdate_(const arma::vec& y, int n, const arma::mat& X, int K,
                           const arma::vec& beta, int d, double nu0, const arma::mat& R0inv,
                           double& nu1, arma::vec& s);
// sum over observations of log N_d(e_i; 0, Omega), Omega the error
// COVARIANCE; NaN when its log-determinant cannot be found.
double liksure_(const arma::vec& y, int n, int d, const arma::mat& X, const arma::vec& beta,
                const arma::mat& Omega);

// betasureupdate_ with observation i weighted by lam_i^2 (one loop for every
// d, the d = 1 case included).
arma::mat betasuretupdate_(const arma::vec& y, int n, const arma::mat& X, int K,
                           const arma::mat& W, int d, const arma::vec& lam, const arma::mat& c,
                           const arma::mat& B0inv, arma::vec& b1, arma::mat& B1);
// ominvsureupdate_ with S = sum lam_i^2 e_i e_i'. K is not read.
arma::mat ominvsuretupdate_(const arma::vec& y, int n, const arma::mat& X, int K,
                            const arma::vec& beta, int d, const arma::vec& lam, double nu0,
                            const arma::mat& R0inv, double& nu1, arma::vec& s);
// sum over observations of the d-variate Student-t log density of e_i with
// location 0, inverse scale P and nu degrees of freedom.
double liksuret_(const arma::vec& y, int n, int d, const arma::mat& X, const arma::vec& beta,
                 const arma::mat& P, double nu);
// nu from grid with probabilities prior_g exp(l_g - max l), normalised and
// written to prob, l_g = liksuret_ at grid_g; one uniform.
double nusuregen_(const arma::vec& y, int n, int d, const arma::mat& X, const arma::vec& beta,
                  const arma::mat& P, const arma::vec& grid, const arma::vec& prior,
                  arma::vec& prob);
