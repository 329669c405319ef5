// Augmented design of an additive model with its block-diagonal prior: the
// O-U smoothness prior on the ordinates of each spline block.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Design [X, G_1, ..., G_K] and prior at unit smoothing precision. Column j
// of Z enters linearly when nknots(j) <= 4 and otherwise through the reduced
// spline basis on knots at sample quantiles (knottype(j) == 1) or on the
// data-driven grid. pmean: p means for X, then one per linear and two per
// spline column of Z. Fills B, A0_, A0inv_, beta0r_, Bf, A0f, A0invf, L0pf_,
// beta0f (K + 1 entries), Kf (K entries) and bsizes.
vekreg makebasisdatOU_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                       arma::Col<int> knottype, arma::vec pmean);
// The same without a block of linear covariates: block j is column j of Z,
// and a linear column's precision is z'z.
vekreg makebasisdatOU_(arma::mat Z, arma::Col<int> nknots, arma::Col<int> knottype,
                       arma::vec pmean);
// A given design G as one block with the unit-information prior G'G/n.
vekreg makebasisdatOU_(arma::mat G, arma::vec pmean);

// P with its diagonal block j (of order sizes(j)) multiplied by s(j), for the
// first K blocks; P is k x k.
arma::mat makeB0inv_(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes,
                     int k, int K);

// Building blocks of the basis builders.

// Linear block: P = G'G / div, V = P^-1.
void linearprior(const arma::mat& G, double div, arma::mat& V, arma::mat& P);
// Spline block with design G (n x q, q >= 3) and reduced forward O-U matrix
// D: the innovations D theta ~ N((mu2, 0, ..., 0), blockdiag(S2, I)), S2 the
// leading 2 x 2 block of (G'G/n)^-1; gives the block's covariance V,
// precision P and mean m.
void ousplineprior(const arma::mat& G, const arma::mat& D, const arma::vec& mu2,
                   arma::mat& V, arma::mat& P, arma::vec& m);
// Knots of a spline column with S requested knots: S sample quantiles at
// equally spaced probabilities (knottype == 1) or the data-driven grid from
// min z to max z with a minimum count of 1.
arma::vec splineknots(const arma::vec& z, int S, int knottype);
