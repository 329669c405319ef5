// Numerical standard error of a sum of logs of averages over sweeps, by the
// delta method on a triangular-kernel (Bartlett) long-run covariance.
#pragma once

#include <RcppArmadillo.h>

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

}  // namespace kv
