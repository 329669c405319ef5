// Arguments shared by the estimation drivers: conversion of the additive
// model's data and prior, the checks made before any sampling, and the basis.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Converts, in this order, the response y (returned), the linear covariates
// V0, the smooth covariates W, the knot counts (a one-column matrix), the
// coefficient prior means and the per-block lambda* prior means, standard
// deviations and scales c: the drivers' arguments 1 to 8.
arma::vec additiveargs_(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                        SEXP lamstsd, SEXP cvec, arma::mat& V0m, arma::mat& Wm,
                        arma::Col<int>& knots, arma::vec& pmeanv, arma::vec& lamstmeanv,
                        arma::vec& lamstsdv, arma::vec& cvecv);

// Burn-in and kept sweeps as rtoint_ converted them (R's integer NA for a
// value that is not finite or outside the int range); n0pos and mpos are
// their argument positions, named in the messages. n0 must be >= 0 and m
// greater than 20, the lag window of the numerical standard error.
void checksweeps_(int n0, int m, int n0pos, int mpos);

// The lambda* prior means, standard deviations and scales (arguments 6 to 8)
// need one element per prior block, J = 1 + number of smooth covariates.
void checkblocklengths_(const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, arma::uword J);

// The knot counts that the basis reads, one per smooth covariate, may ask for
// at most 1e6 knots: the knot grid's memory and time grow with the count.
void checkknots_(const arma::Col<int>& knots, arma::uword q);

// makebasisdatOU_ with the regular knot grid for every smooth covariate.
vekreg additivebasis_(const arma::mat& V0, const arma::mat& W, const arma::Col<int>& knots,
                      const arma::vec& pmean);
