// Gibbs samplers of the linear model with Student-t errors, y_i = x_i'beta +
// e_i, e_i ~ t_nu(0, tau2), as a scale mixture of normals whose root
// weights are redrawn every sweep; priors beta ~ N(b0, B0) (B0 a covariance)
// and tau2 ~ IG(nu0/2, d0/2) from its prior mean and standard deviation.
// Both start from the least-squares fit, end with the log marginal
// likelihood by posterior ordinates (with reduced runs continuing the chain)
// and its numerical standard error, and need nburn >= 0, nkeep >= 1 and more
// observations than regressors.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// nu fixed. A progress block every printevery sweeps, burn-in included
// (never when printevery <= 0). Returns beta (k x nkeep), tau2 (1 x nkeep),
// loglik, priorbeta, priortau2, pdfb, pdftau2, logmarg and nse.
vekreg tregnufixed_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                    const arma::mat& B0, double tau2mean, double tau2sd, double nu,
                    int printevery, int nburn, int nkeep);

// nu drawn first in every sweep from the grid nugrid with prior
// probabilities nuprior; the log marginal likelihood is taken at the grid
// value of largest mean posterior probability. Prints nothing. Returns also
// nu (1 x nkeep) and nuprob (the grid probabilities, G x nkeep).
vekreg treg_(const arma::vec& y, const arma::mat& X, const arma::vec& b0, const arma::mat& B0,
             double tau2mean, double tau2sd, const arma::vec& nugrid, const arma::vec& nuprior,
             int nburn, int nkeep);
