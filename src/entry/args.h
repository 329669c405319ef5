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

// The lambda* prior means, standard deviations and scales (arguments 6 to 8)
// need one element per prior block, J = 1 + number of smooth covariates.
void checkblocklengths(const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, arma::uword J);

// The knot counts that the basis reads, one per smooth covariate, may ask for
// at most 1e6 knots: the knot grid's memory and time grow with the count.
void checkknots(const arma::Col<int>& knots, arma::uword q);

// The Student-t model's degrees of freedom nu (argument pos) must exceed 2:
// the error variance tau2 nu / (nu - 2) that the result reports exists only
// then.
void checkdfabovetwo(int pos, double nu);

// The data the basis and the samplers read, before the basis is built: y
// with at least one observation, V0 and W with one row per observation and
// V0 with at least one column, all finite; one knot count per column of W;
// pmean finite and long enough for the blocks (one mean per column of V0,
// one per linear and two per spline column of W); V0 of full column rank,
// as the linear block's prior precision V0'V0 / n must be factored (the
// rank counts singular values of the columns scaled to unit length above
// sqrt(p eps) of the largest); the mean
// square y'y / n at most 1e150.
void checkadditivedata(const additivedata& d);

// The bytes a fit of m kept sweeps holds at its peak beside what the process
// held before it: per kept sweep the draws of the k coefficients, s2rows
// error-variance rows and J smoothing precisions with as much of R's garbage
// again, and the largest of the
// transient copies of the sampler, the summaries and coda, and 32 MiB of R's
// working memory.
double fitmemory(int m, arma::uword k, arma::uword s2rows, arma::uword J);

// Refuses, before the sampler allocates anything, m kept sweeps (argument
// mpos) whose fitmemory the memory cannot hold (checkdrawmemory).
void checkfitmemory(int m, int mpos, arma::uword k, arma::uword s2rows, arma::uword J);

// The lambda* prior means, standard deviations and scales c (arguments 6 to
// 8) must be finite and > 0, give gamma shapes and rates that are finite and
// > 0, and put the prior means and standard deviations of lambda = lambda* / c
// within [1e-150, 1e150].
void checklamprior(const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& cvec);

// makebasisdatOU_ with the regular knot grid for every smooth covariate,
// after the checks of checkfitsweeps (n0 and m at argument positions n0pos and
// mpos), checkblocklengths, checklamprior, checkgammashape, checkknots,
// checkcolumnscales of V0 and W and checkadditivedata, and followed by
// checkpriormeans of pmean on the basis's blocks.
vekreg additivebasis(const additivedata& d, int n0, int m, int n0pos, int mpos);

}  // namespace kv
