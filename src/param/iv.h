// Log-likelihoods of normal instrumental-variable models.
#pragma once

#include <RcppArmadillo.h>

// Control-function form with a = cols(P) >= 1 endogenous variables. y2s and
// the rows of X2s are stacked by observation (a per observation): the
// first-stage errors v_i = y2s_i - X2s_i pi ~ N_a(0, P^-1), P a PRECISION,
// and y1_i ~ N(z_i' delta_Z + v_i' delta_V, s2), delta = (delta_Z (cols(Z)),
// delta_V (a)). Returns the sum of both log densities over observations.
double likiv_(const arma::vec& y1, const arma::vec& y2s, const arma::mat& Z, const arma::mat& X2s,
              const arma::vec& delta, const arma::vec& pi, double s2, const arma::mat& P);

// Two equations with one endogenous regressor y2 and one excluded instrument
// z; data = [y1, y2, z, X] with the h = cols(data) - 3 >= 1 exogenous
// columns X in both equations:
//   y2_i = x_i' gamma + z_i pi + u2_i,   y1_i = alpha y2_i + x_i' beta + u1_i,
// (u1_i, u2_i) ~ N_2(0, Lambda^-1), Lambda a PRECISION. theta holds beta (h),
// alpha, gamma (h), pi, then t2, t3, t4 for Lambda; further elements are
// ignored. No rows: 0.
// Lambda = [[t2, t3], [t3, t4]].
double likiv1_(const arma::vec& theta, const arma::mat& data);
// Lambda = R'R with R = [[exp(t2), t3], [0, exp(t4)]]: positive definite for
// every theta.
double likivlogchol_(const arma::vec& theta, const arma::mat& data);
// Minus likivlogchol_.
double likivlogcholN_(const arma::vec& theta, const arma::mat& data);
// Minus likivlogchol_ at theta with theta(idx(j)) replaced by sub(j).
double likivlogcholN1_(const arma::vec& sub, arma::vec theta, const arma::Col<unsigned int>& idx,
                       const arma::mat& data);
