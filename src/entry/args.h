// Arguments shared by the estimation drivers: conversion of the additive
// model's data and prior, the checks made before any sampling, and the basis.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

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

// Prior moments and scales must be finite and > 0: otherwise the prior they
// give is improper or undefined and so is the log marginal likelihood. The
// message names the argument (name, position pos) and the value, for a vector
// the first offending element.
void checkpositive(double v, const char* name, int pos);
void checkpositive(const arma::vec& v, const char* name, int pos);

// The Student-t model's degrees of freedom nu (argument pos) must exceed 2:
// the error variance tau2 nu / (nu - 2) that the result reports exists only
// then.
void checktdf(double nu, int pos);

// A binary response must hold 0 and 1 only (no missing values): the latent
// utilities of other values are not defined.
void checkbinary(const arma::vec& y);

// makebasisdatOU_ with the regular knot grid for every smooth covariate,
// after the checks of checkfitsweeps (n0 and m at argument positions n0pos and
// mpos), checkblocklengths, checkpositive of arguments 6 to 8 and
// checkknots.
vekreg additivebasis(const additivedata& d, int n0, int m, int n0pos, int mpos);
