// Checks of the magnitudes a run forms from its arguments, made before
// anything is drawn: scales whose draws, products or squares the doubles
// cannot hold, priors too tight for their log densities to keep digits, and
// degrees of freedom beyond which a t is the normal. Messages name `what`
// as argchecks.h does and say what to do.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "toolkit/argchecks.h"

namespace kv {

// The range of a scale that multiplies or divides another such scale in a
// run (a smoothing precision, a column's mean square, a variance's prior
// mean, a cluster-mean scale): the product or quotient of two of them, and
// the square of a draw of one, stay within [1e-300, 1e300], where doubles
// hold them with all their digits.
constexpr double leastscale = 1e-150, mostscale = 1e150;

// Each column of the design X (what, e.g. "V0 (argument 2)") of mean square
// x'x / n within [leastscale, mostscale]: a block's prior precision X'X / n,
// scaled by lambda, and its inverse stay representable, and so do the
// coefficients' draws, of the order of sqrt(y'y / x'x), and their squares.
// X must be finite (checkfinite's words); all-zero columns and a design
// without rows are left to the rank and row checks.
void checkcolumnscales(const std::string& what, const arma::mat& X);

// The scale kappa (what) of a Dirichlet-process base measure, mu | s2 ~
// N(0, kappa s2), within [1e-100, 1e100]: a ratio of variances, free of the
// data's units, that the cluster draws multiply into kappa se^2, se a
// cluster's residual sum (up to n^2 y'y / n <= 1e166 for n <= 1e8 and
// y'y / n <= 1e150), and divide into 1 / kappa; at kappa = 1e300 the log
// marginal likelihood came out NaN.
void checkkappa(const std::string& what, double kappa);

// The largest shape of a gamma or inverse-gamma prior: its log density and
// its ordinates subtract lgamma(shape) from shape log(rate), of the order of
// shape log(shape) each, and keep about 16 - log10(shape log(shape)) of
// their digits, 4 or more up to 1e10 (an sd of 1e-5 of the mean). Beyond,
// the log marginal likelihood loses them: at a shape of 1e16 it was off by
// 47, at 1e40 it came out 0.
constexpr double mostshape = 1e10;

// The inverse-gamma prior of a variance given by its mean and sd (checked
// by checkvarprior first): the mean, of the order of the variance's draws,
// within [leastscale, mostscale], as their squares in the summaries must
// be; mean^2 / sd^2, the shape less 2 in the form the conversion paramig_
// forms it, at most mostshape (both squares underflow to 0 below about
// 1e-162, where the samplers' shape was NaN).
void checkvarscale(const meansd& a, double mean, double sd);

// The gamma priors of a vector of precisions, or of a concentration, given
// by means and sds (checked by checkgammaprior or checkalphaprior first):
// every shape mean^2 / sd^2 at most mostshape.
void checkgammashape(const meansd& a, const arma::vec& mean, const arma::vec& sd);
void checkgammashape(const meansd& a, double mean, double sd);

// The largest degrees of freedom of t errors: the t log density's
// log(d^2 / (nu s2) + 1) keeps about 16 - log10(nu) digits of d^2 / (nu s2),
// 10 at 1e6, none at 1e16 (at nu = 1e15 the log marginal likelihood was off
// by 185). A t of 1e6 degrees of freedom is the normal within 1e-6 in its
// density.
constexpr double mosterrordf = 1e6;

// The degrees of freedom nu (what) of t errors, after checkdfabovetwo: finite
// (a t with infinite degrees of freedom is the Gaussian model) and at most
// mosterrordf; both refusals say to fit the model "gaussian".
void checkerrordf(const std::string& what, double nu);

// The variance tau2 nu / (nu - 2) of t errors of nu degrees of freedom (what,
// checked by checkerrordf first) whose squared scale tau2 is of the order of
// `scale` (the larger of y'y / n and the prior mean of tau2): at most 1e150,
// the bound of y'y / n, as the summaries square its draws (with y'y / n near
// 1e148 and nu = 2 + 1e-7 they failed after the run).
void checktvariance(const std::string& what, double nu, double scale);

// The degrees of freedom nu (what) of a t link: finite (a t link with
// infinite degrees of freedom is the probit, the model "gaussian") and > 0,
// and at least mindf (checkdfabovemin, sweeps.h).
void checklinkdf(const std::string& what, double nu);

}  // namespace kv
