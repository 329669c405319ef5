// Normal variates truncated above at b, or to [a, b], by inversion: one
// uniform u per draw, mu + sd * Phi^-1(Phi(alpha) + u (Phi(beta) - Phi(alpha)))
// with sd = sqrt(v) (arguments are VARIANCES) and alpha, beta the
// standardised bounds (alpha = -inf above only). Where that value leaves the
// region, which happens in far tails where the probabilities round to 0 or
// 1, or where the interval lies more than 5 standard deviations above the
// mean, so that probabilities near 1 no longer resolve it, the same
// quantile of the same u is computed in the lower tail on the log scale.
// Matrix forms draw column by column after all bounds are formed; a mean
// matrix fixes the result's shape.
//
// rndnab_ with a not smaller than b (or a NaN bound) writes "a is not
// smaller than b" to standard output, draws nothing and returns NaN.
#pragma once

#include <RcppArmadillo.h>

double rndnna_(double mu, double v, double b);
arma::mat rndnna_(const arma::mat& M, const arma::mat& V, const arma::mat& B);
arma::mat rndnna_(const arma::mat& M, const arma::mat& V, double b);
arma::mat rndnna_(const arma::mat& M, double v, double b);

double rndnab_(double mu, double v, double a, double b);
arma::mat rndnab_(const arma::mat& M, const arma::mat& V, double a, double b);
