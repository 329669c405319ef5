// Gibbs samplers of the Gaussian linear model y = X beta + e, e ~ N(0, s2 I),
// with independent priors beta ~ N(b0, B0) (B0 a covariance) and an
// inverse-gamma prior on s2 (gaussreg_) or a gamma prior on the precision
// h = 1/s2 (gaussreg1_); each ends with the log marginal likelihood by the
// posterior ordinates of the error scale (averaged over the kept sweeps) and
// of beta (exact at the scale's posterior mean), and its numerical standard
// error. nburn burn-in and nkeep kept sweeps; needs nburn >= 0, nkeep >= 1
// and more observations than regressors. A progress block is printed every
// 10000 sweeps, burn-in included.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// s2 ~ IG(nu0/2, d0/2) with the given prior mean and standard deviation.
// Returns beta (k x nkeep), s2 (1 x nkeep), loglik, priorbeta, priors2,
// pdfb, pdfs2, logmarg and nse. After the run one further draw of beta (k
// normals) is made and discarded.
vekreg gaussreg_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                 const arma::mat& B0, double s2mean, double s2sd, int nburn, int nkeep);

// h ~ Gamma(nu0/2, rate d0/2) with (nu0, d0) as given. Returns beta, s2 (the
// draws of 1/h), loglik, priorbeta, priortau2, pdfb, pdftau2, logmarg and
// nse; the terms are evaluated at the posterior mean of h.
vekreg gaussreg1_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, double nu0, double d0, int nburn, int nkeep);
