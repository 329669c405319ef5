// Additive models whose errors follow a Dirichlet-process scale mixture of
// normals: one sample, and two regimes split at a given observation.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Gibbs sampler of y = B beta + e, e_i ~ N(0, tau2 / omega_i), the
// multipliers omega_i drawn from a Dirichlet process with base measure
// Gamma(nu/2, rate nu/2) and concentration alpha ~ Gamma (mean alphamean,
// sd alphasd); tau2 ~ IG (mean tau2mean, sd tau2sd); block j of the unscaled
// prior precision A0inv_ is scaled by lambda_j = lambda*_j / cvec_j,
// lambda*_j ~ Gamma (mean lamstmean_j, sd lamstsd_j). Starts from one joint
// conjugate draw, one cluster and alpha = 5; the log marginal likelihood
// takes the lambda* ordinate from the main run, the tau2 ordinate from a
// reduced run at lambar, the joint ordinate of (alpha, beta) from a second
// one at tau2bar (alpha is drawn there, not held: the mean over its sweeps
// of the product of the two full-conditional ordinates), and the likelihood
// from 2500 random orderings. Progress every 1000 sweeps (also in the
// second reduced run). A0invf, A0_ and A0f are not read; nu > 0 (else
// std::invalid_argument).
//
// Writes beta, tau2, s2 = tau2 nu / (nu - 2) (+Inf for nu <= 2), lam,
// lambar, B0invbar, lamstnu0, lamstd0, nu0, d0, loglik, priorbeta,
// priortau2, priorlamst, pdflamst, pdftau2, pdfb (the joint log ordinate of
// alpha and beta), logmarg and nse. logmarg also holds the log prior of
// alpha, which is not stored.
vekreg dpmregnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                          const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                          const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                          const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                          const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                          const arma::vec& lamstmean, const arma::vec& lamstsd,
                          const arma::vec& cvec, double alphamean, double alphasd, double nu,
                          int n0, int m);

// The same model with two regimes, observations 0 .. tau - 1 and tau .. n - 1
// (1 <= tau <= n - 1, else Armadillo's bounds error): each regime has its own
// scale tau2_r and its own Dirichlet process with concentration alpha_r, all
// under the one prior pair; beta and the smoothing precisions are shared.
// tau2 and s2 hold one row per regime; loglik adds the two regimes'
// estimates ordering by ordering; priortau2 and pdftau2 are those of the
// pair, pdfb the joint log ordinate of (alpha_0, alpha_1, beta). Progress
// every 1000 sweeps, also in both reduced runs.
vekreg dpmregnufixedlamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                           const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                           const arma::field<arma::mat>& A0invf, const arma::mat& A0_,
                           const arma::field<arma::mat>& A0f, const arma::field<arma::mat>& L0pf_,
                           const arma::Col<int>& bsizes, double tau2mean, double tau2sd, int tau,
                           const arma::vec& lamstmean, const arma::vec& lamstsd,
                           const arma::vec& cvec, double alphamean, double alphasd, double nu,
                           int n0, int m);
