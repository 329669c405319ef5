// Augmented design of an additive model with its block-diagonal prior: the
// O-U smoothness prior on the ordinates of each spline block.
#pragma once

#include <RcppArmadillo.h>

#include <limits>

#include "toolkit/vekreg.h"

// Basis and prior of one covariate.
struct vekmakebasisdatOU_ {
    arma::mat B;      // block design: spline basis, or the column itself when linear
    arma::mat Bext;   // basis at the evaluation points of the range builders
    arma::mat A0;     // prior covariance
    arma::mat A0inv;  // prior precision
    arma::mat L0p;    // upper Cholesky factor R of A0inv (R'R = A0inv)
    arma::mat mat5;   // not written by any builder
    arma::vec beta0;  // prior mean
    arma::vec K;      // knots; empty for a linear covariate
    double gap = std::numeric_limits<double>::quiet_NaN();  // fine-segment width (range builders)
    int ncol = 0;     // number of columns of the block
};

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
// One covariate z: linear (precision z'z) when S <= 4, else a spline block on
// S requested knots whose basis is reduced only when c == 1 (with c != 1 all
// ordinates and the full O-U matrix). pmean: one or two means.
vekmakebasisdatOU_ makebasisdatOU_(arma::vec z, int S, int knottype, int c, arma::vec pmean);
// The augmented design with the caller's knots: entry j of knots for a
// spline column whose knot type is not 1. A linear column's precision is
// z'z; Kf is not written.
vekreg makebasisdatgivenknotsOU_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                                 arma::Col<int> knottype, arma::field<arma::vec> knots,
                                 arma::vec pmean);

// P with its diagonal block j (of order sizes(j)) multiplied by s(j), for the
// first K blocks; P is k x k.
arma::mat makeB0inv_(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes,
                     int k, int K);

namespace kv {

struct additiveinput;
// makebasisdatOU_(V0, W, nknots, knottype, pmean) of data that passed
// checkadditiveinput (basis/checks.h), its spline columns refused in the
// caller's words (W, argument 3) where their grid holds fewer than 4 knots,
// their quantile knots tie or their values do not determine the spline's
// coefficients to working accuracy (judgebasis); then pmean's blocks
// refused where their fitted values are out of scale (checkpriormeans).
vekreg namedbasis(const additiveinput& a);

// makeB0inv_ into R, whose memory is reused when it is already k x k (once
// per sweep in the samplers).
void scaleblocks(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes, int k,
                 int K, arma::mat& R);

}  // namespace kv
