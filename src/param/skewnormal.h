// Linear regression with skew-normal errors written with a latent
// half-normal component: y_i = x_i'beta + om z_i + e_i, z_i ~ N(0, 1)
// truncated to z_i > 0, e_i ~ N(0, s2t); omega2 = om^2 + s2t. Gibbs
// samplers that draw the z in every sweep, with the log marginal likelihood
// by posterior ordinates and its numerical standard error.
//
// Arguments of all three: y (n), X (n x k), b0 and B0 the prior mean and
// COVARIANCE of theta = (beta, om), om last, c = B0(k, k); s2mean and s2sd
// the prior mean and standard deviation of s2t (inverse gamma); n0 burn-in
// and m kept sweeps (n0 >= 0, m > 20 and n > k + 1, else
// std::invalid_argument: the starting s2t is the least-squares residual
// sum of squares of [X, z] over n - k - 1). They
// return beta ((k + 1) x m, the om draws as row k), s2t (1 x m), loglik
// (likregsn_ at the posterior means), priorbeta, priors2t, pdfb (the
// ordinate of beta, or of theta), pdfs2t, logmarg and nse, and print a
// progress block every 10000 sweeps.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// beta ~ N(b0[0:k-1], B0[0:k-1, 0:k-1]) and om | s2t ~ N(b0(k), c s2t); the
// sweep draws z, then s2t and beta with om integrated out, then om. priorbeta
// holds the log prior of beta plus that of om; logmarg also takes out the om
// ordinate, which is not stored.
vekreg gaussregsn_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                   const arma::mat& B0, double s2mean, double s2sd, int n0, int m);
// theta ~ N(b0, B0) independent of s2t; the sweep draws z, theta, s2t.
vekreg gaussregsn0_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                    const arma::mat& B0, double s2mean, double s2sd, int n0, int m);
// theta | s2t ~ N(b0, B0s), B0s = B0 with B0s(k, k) = c s2t; the sweep draws
// z, s2t with om integrated out, then theta.
vekreg gaussregsn00_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                     const arma::mat& B0, double s2mean, double s2sd, int n0, int m);
