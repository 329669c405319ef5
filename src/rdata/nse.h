// Numerical standard error of a sum of logs of averages over sweeps, by the
// delta method on a triangular-kernel (Bartlett) long-run covariance.
#pragma once

#include <RcppArmadillo.h>

#include <initializer_list>

// M: one row per averaged series (natural scale), one column per sweep;
// L: number of lags, at most ncol(M) - 1. NSE of sum_k log(mean of row k).
double margnse_(arma::mat M, int L);
// NSE of sum_k s(k) * log(mean of row k).
double margmhnse_(arma::mat M, arma::Col<int> s, int L);

// The long-run covariance matrix of the row means of a parameters x draws
// matrix X that margnse_ uses: (G0 + S) / G over L lags, L at most
// ncol(X) - 1. Writes the row means to mean.
arma::mat gibbsnw_(arma::mat X, int L, arma::vec& mean);

namespace kv {

// The nse of a log marginal likelihood estimate logmarg whose model bounds
// every log p(y) by bound: +Inf when the estimate lies above it (it cannot be
// right, and its error is unknown), else nse.
double boundednse(double logmarg, double bound, double nse);

// A log marginal likelihood from its terms (prior ordinates, likelihood and
// posterior ordinates negated): the sampler's own expression `stated`, while
// the terms' magnitudes sum to at most cancelbound; beyond, their exact sum.
// A prior far tighter than the spacing of doubles at its mean (lambda* with
// sd 1e-100) puts the posterior mean a million sd's and more from the mode:
// its prior and posterior ordinates there are then huge and equal, and every
// other term is lost in their rounding when they are added in turn.
double logmargsum(double stated, std::initializer_list<double> terms);

}  // namespace kv
