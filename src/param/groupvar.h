// Gibbs sampler of the Gaussian linear model with one error variance per
// group of observations, y_i = x_i'beta + e_i, e_i ~ N(0, s2_g) for i in
// group g, with beta ~ N(b0, B0) (B0 a covariance, inverted by the
// symmetric positive-definite inverse) and s2_g ~ IG(nu0/2, d0/2) for every
// group, (nu0, d0) from the prior mean and standard deviation. The
// observations are sorted by group in the order of the field, whose vectors
// give only the group sizes (their contents are not read). Ends with the log
// marginal likelihood by the ordinates of the variances (averaged over the
// kept sweeps) and of beta (exact at their posterior means) and its
// numerical standard error; a progress block every 1000 sweeps, burn-in
// included. Needs nburn >= 0, nkeep >= 1 and more observations than
// regressors. Returns beta (k x nkeep), s2 (G x nkeep, row g the draws of
// group g), loglik, priorbeta, priors2, pdfb, pdfs2, logmarg and nse; after
// the run one draw of beta is made and discarded.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

vekreg gaussregh_(const arma::vec& y, const arma::mat& X,
                  const arma::field<arma::Col<unsigned int>>& groups, const arma::vec& b0,
                  const arma::mat& B0, double s2mean, double s2sd, int nburn, int nkeep);
