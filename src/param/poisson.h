// Poisson regression with log link and a known offset o, y_i ~
// Poisson(exp(x_i'beta + o_i)), prior beta ~ N(b0, B0): an independence
// Metropolis-Hastings chain whose proposal is the multivariate Student-t
// with nu degrees of freedom centred at the posterior mode, with scale
// matrix B1 (the inverse of the negated Hessian there) and B1inv = B1^-1.
// The log posterior kernel of a point is likpoiss_ + log N(beta; b0,
// B0inv^-1), its log proposal density the Student-t log density.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Runs n0 burn-in and m kept sweeps from the mode (B0 is the prior
// COVARIANCE). Returns beta with ONE ROW PER KEPT SWEEP (m x k), loglik and
// priorbeta at the posterior mean, pdfb (the posterior ordinate there, from
// the kept draws and m fresh proposals) and logmarg = loglik + priorbeta -
// pdfb. Prints a progress block at every sweep whose count t (1-based,
// burn-in included) makes t/d a whole number: the draw and the share of
// accepted proposals so far. Throws std::invalid_argument unless n0 >= 0
// and m >= 1.
vekreg poissreg_(const arma::vec& y, const arma::mat& X, const arma::vec& o, const arma::vec& b0,
                 const arma::mat& B0, double nu, double d, int n0, int m);

// One step from beta: the proposal (its normals, then its chi-square),
// its kernel and proposal density, then one uniform through mhstep_. lpost
// and lq hold the values of beta on entry and of the returned state on exit;
// acc is 1 when the proposal was accepted. A proposal whose value is not a
// number is rejected.
arma::vec betapoissgen_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                        const arma::vec& beta, double& lpost, double& lq, const arma::vec& b0,
                        const arma::mat& B0inv, double nu, const arma::vec& betamode,
                        const arma::mat& B1, const arma::mat& B1inv, int& acc);

// The log probability of accepting a move from a fixed point (kernel
// lpostbar, proposal density lqbar) to one fresh proposal draw.
double rstpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o, double lpostbar,
                 double lqbar, const arma::vec& b0, const arma::mat& B0inv, double nu,
                 const arma::vec& betamode, const arma::mat& B1, const arma::mat& B1inv);
