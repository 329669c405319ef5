// Gibbs samplers of a binary response y_i in {0, 1} through latent
// utilities z_i = x_i'beta + e_i (y_i = 1 exactly when z_i > 0), with the
// prior beta ~ N(b0, B0) (B0 a covariance) and unit error scale: probit
// errors, Student-t errors with fixed degrees of freedom, or Student-t errors
// whose degrees of freedom are drawn from a grid. Each starts from the
// least-squares fit to the 0/1 response, ends with the log marginal
// likelihood by the posterior ordinate of beta at its posterior mean and
// its numerical standard error, prints nothing and needs n0 >= 0 burn-in and
// m > 20 kept sweeps. Returns beta (k x m), loglik, priorbeta, pdfb,
// logmarg and nse; nse = +Inf when logmarg lies above 0, which no log p(y)
// of a 0/1 response does (in bintprobit_, whose grid weights are not
// normalised, above log sum(nuprior)).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

vekreg binprobit_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, int n0, int m);

// t link with nu degrees of freedom, the errors a scale mixture of normals
// whose root weights are redrawn every sweep.
vekreg bintprobitnufixed_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                          const arma::mat& B0, double nu, int n0, int m);

// nu drawn first in every sweep from nugrid with prior weights nuprior,
// given beta alone; the rest of the sweep is that of bintprobitnufixed_ at
// the new nu (utilities, weights, beta). The log marginal likelihood is
// taken at the grid value of largest mean posterior probability, by a
// reduced run at that value. Returns also nu (1 x m) and nuprob (the grid
// probabilities, G x m).
vekreg bintprobit_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                   const arma::mat& B0, const arma::vec& nugrid, const arma::vec& nuprior, int n0,
                   int m);
