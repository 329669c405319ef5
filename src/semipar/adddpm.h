// Additive regressions with Dirichlet-process mixture errors on a design of
// their own, [X, the covariates of Z or their spline bases], under one fixed
// normal prior of the coefficients and no smoothness prior.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Gibbs sampler of y = B beta + e, B = makebasisdatorig_(X, Z, nknots,
// knottype), e_i ~ N(mu_i, s2_i), the pairs (mu_i, s2_i) drawn from a
// Dirichlet process with concentration alpha ~ Gamma (mean alphamean, sd
// alphasd) and base measure s2 ~ IG (mean s2mean, sd s2sd),
// mu | s2 ~ N(0, kappa s2); beta ~ N(b0, B0), B0 a covariance. Starts from
// the least-squares fit, one base-measure pair per observation and
// alpha = 10; the log marginal likelihood at the posterior means of alpha
// and beta takes their joint ordinate from a reduced run and the likelihood
// from m random orderings. Progress every 500 sweeps, also in the reduced
// run. The sixth argument is not read; needs n0 >= 0 and m > 20. Both
// samplers refuse before drawing (std::invalid_argument naming the
// argument) X and Z without a row per observation of y, spline columns
// without a range or with coinciding quantile knots, a design of deficient
// rank (its first dependent column named), and b0 and B0 that are not of
// the design's k columns or a B0 that is not positive definite.
//
// Writes Borig (the design), beta (k x m), alpha (1 x m), loglik, priorbeta,
// prioralph, pdfb (the beta ordinate of the last reduced sweep; the averaged
// joint ordinate enters logmarg only), logmarg and nse; nse = +Inf when
// logmarg lies above the bound of the mixture that dpmmuis2ireglamk_ states.
vekreg bayesadddpmmuis2ireg_(const arma::vec& y, const arma::mat& X, const arma::mat& Z,
                             const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                             double unused, const arma::vec& b0, const arma::mat& B0,
                             double kappa, double s2mean, double s2sd, double alphamean,
                             double alphasd, int n0, int m);

// The same design and coefficient prior with Dirichlet-process scale mixture
// errors: e_i ~ N(0, s2 / lam_i), the multipliers lam_i drawn from a
// Dirichlet process with base measure Gamma(nu/2, rate nu/2) and
// concentration alpha as above, s2 ~ IG (mean s2mean, sd s2sd). Starts from
// the least-squares fit with its residual variance, lam = 1 and alpha = 5;
// the s2 ordinate comes from the main run, the joint (alpha, beta) ordinate
// from a reduced run at s2bar, the likelihood from 2500 random orderings.
// Needs nu > 0 and more observations than coefficients: the starting
// variance is e'e / (n - k) (std::invalid_argument).
//
// Writes Borig, beta, s2 (1 x m), alpha, loglik, priorbeta, priors2,
// prioralph, pdfb (as above), pdfs2, logmarg and nse.
vekreg bayesadddpmreg_(const arma::vec& y, const arma::mat& X, const arma::mat& Z,
                       const arma::Col<int>& nknots, const arma::Col<int>& knottype, double nu,
                       const arma::vec& b0, const arma::mat& B0, double s2mean, double s2sd,
                       double alphamean, double alphasd, int n0, int m);
