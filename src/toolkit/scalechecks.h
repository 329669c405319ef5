// Checks of the magnitudes a run forms from its arguments, made before
// anything is drawn: scales whose draws, products or squares the doubles
// cannot hold, and degrees of freedom that make a t the normal. Messages
// name `what` as argchecks.h does and say what to do.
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

// The inverse-gamma prior of a variance given by its mean and sd (checked
// by checkvarprior first): the mean, of the order of the variance's draws,
// within [leastscale, mostscale], as their squares in the summaries must
// be; mean^2 / sd^2, the shape less 2 in the form the conversion paramig_
// forms it, finite (sd^2 underflows to 0 below about 1e-162, where the
// samplers' shape was Inf or NaN).
void checkvarscale(const meansd& a, double mean, double sd);

// The degrees of freedom nu (what) of t errors, after checkdfabovetwo: finite
// (a t with infinite degrees of freedom is the Gaussian model; the refusal
// says to fit the model "gaussian"). Any finite nu is right: the t log
// densities keep their digits as nu grows.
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
