// Arguments shared by the estimation drivers: conversion of the additive
// model's data and prior, the checks made before any sampling, and the basis.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

namespace kv {

// The drivers' arguments 1 to 8 as converted: the response, the linear
// covariates V0, the smooth covariates W, the knot counts (a one-column
// matrix), the coefficient prior means and the per-block lambda* prior
// means, standard deviations and scales c.
struct additivedata {
    arma::vec y;
    arma::mat V0, W;
    arma::Col<int> knots;
    arma::vec pmean, lamstmean, lamstsd, c;
};

// Converts arguments 1 to 8 in this order.
additivedata additiveargs(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                           SEXP lamstsd, SEXP cvec);

// Burn-in and kept sweeps as rtoint_ converted them (R's integer NA for a
// value that is not finite or outside the int range); n0pos and mpos are
// their argument positions, named in the messages. n0 must be >= 0 and m
// greater than 20, the lag window of the numerical standard error.
void checkfitsweeps(int n0, int m, int n0pos, int mpos);

// The Student-t model's degrees of freedom nu (argument pos) must exceed 2:
// the error variance tau2 nu / (nu - 2) that the result reports exists only
// then.
void checkdfabovetwo(int pos, double nu);

// The five models of the two routines, by what they hold per observation.
enum class fitmodel { gaussian, t, dpm, probit, tlink };

// What a fit's memory grows with: n observations, the data's columns (those
// of V0 and W), the design's k columns in J blocks, the widest smooth block
// and the model.
struct fitshape {
    double n, datacols, k, J, widest;
    fitmodel model;
};

// The shape of a fit of the model on the data d with the basis S.
fitshape additiveshape(const additivedata& d, const vekreg& S, fitmodel model);

// The bytes the draws of m kept sweeps hold at the fit's peak: per kept
// sweep the draws of the k coefficients, s2rows error-variance rows and J
// smoothing precisions with as much of R's garbage again, and the largest of
// the transient copies of the sampler, the summaries and coda, and 32 MiB of
// R's working memory.
double drawsmemory(int m, arma::uword k, arma::uword s2rows, arma::uword J);

// The bytes a fit holds for its n observations at its peak (measured on 1e4
// to 1e6 observations of 14 or 49 coefficients): the copies of y, V0 and W
// and the design B with its blocks, held from the conversions on
// (observationsheld); and, a tenth above the arrays counted, R's copies of
// V0, W, B and the blocks in the result, the function estimates and their
// standard errors, the widest block's transient of the estimates, and the
// model's working arrays, which the allocator may keep through the
// summaries: the scale-mixture weights with the reweighted design (t errors
// and the t link), the reweighted design with the cluster data and the
// sequential likelihood estimator's orderings (dpm), the latent data (the
// probit).
double observationsmemory(const fitshape& f);
double observationsheld(const fitshape& f);

// The bytes a fit of m kept sweeps holds at its peak beside what the process
// held before the call: drawsmemory and observationsmemory.
double fitmemory(int m, const fitshape& f);

// Refuses, before the sampler allocates anything, m kept sweeps (argument
// mpos) whose fitmemory, less what is held already, the memory cannot hold
// (checkdrawmemory).
void checkfitmemory(int m, int mpos, const fitshape& f);

// The lambda* prior means, standard deviations and scales c (arguments 6 to
// 8) must be finite and > 0, give gamma shapes and rates that are finite and
// > 0, and put the prior means and standard deviations of lambda = lambda* / c
// within [1e-150, 1e150].
void checklamprior(const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& cvec);

// The basis of the regular knot grid for every smooth covariate
// (namedbasis), after the checks of checkfitsweeps (n0 and m at argument
// positions n0pos and mpos), checkblocklengths (arguments 6 to 8),
// checklamprior and checkadditiveinput (basis/checks.h).
vekreg additivebasis(const additivedata& d, int n0, int m, int n0pos, int mpos);

}  // namespace kv
