// Log-mean-exp average of a row of log ordinates.
#pragma once

#include <RcppArmadillo.h>

// Returns log(mean(exp(x))) as m + log(mean(w)) with m the largest entry of
// x that is not NaN, and sets w = exp(x - m) (the entry at the maximum gives
// exactly 1, so nothing overflows or underflows to an all-zero mean). An
// empty x throws "max(): object has no elements" and leaves w as it was.
double pdfavg_(arma::rowvec x, arma::rowvec& w);
