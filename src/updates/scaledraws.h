// Full-conditional draws of error variances, precisions, smoothing
// precisions and Student-t scale-mixture weights.
//
// A variance has the prior IG(nu0/2, d0/2) and a precision the prior
// Gamma(nu0/2, rate d0/2); given residuals e the posterior pair is
// nu1 = n + nu0, d1 = d0 + e'e. n is taken as given, not compared with the
// length of e. Each variance or precision draw takes one Gamma(nu1/2, 1)
// variate from R's generator.
#pragma once

#include <RcppArmadillo.h>

// Returns d1 and writes nu1; draws nothing.
double s2regupdate_(const arma::vec& e, int n, double nu0, double d0, double& nu1);
// A variance from IG(nu1/2, d1/2): (d1/2)/G. nu1 and d1 are written first.
double s2reggen_(const arma::vec& e, int n, double nu0, double d0, double& nu1, double& d1);
// A precision from Gamma(nu1/2, rate d1/2): G/(d1/2); the same gamma
// variate as s2reggen_ from the same generator state.
double tau2reggen_(const arma::vec& e, int n, double nu0, double d0, double& nu1, double& d1);

namespace kv {
// s2reggen_ and tau2reggen_ given the error sum of squares sse = e'e
// instead of e.
double s2gensse(double sse, int n, double nu0, double d0, double& nu1, double& d1);
double tau2gensse(double sse, int n, double nu0, double d0, double& nu1, double& d1);
}  // namespace kv

// Smoothing precisions of the first K coefficient blocks, in block order.
// Block j (bsizes(j) rows of beta, stacked in order) has the prior
// N(beta0f(j), (lambda_j P_j)^-1) with P_j = L0pf_(j)' L0pf_(j) and
// lambda_j = lambda*_j / c(j), lambda*_j ~ Gamma(nu0(j)/2, rate d0(j)/2).
// Returns lambda* (K values) and writes, at positions 0..K-1 of vectors
// that must already hold K elements, nu1(j) = bsizes(j) + nu0(j),
// d1(j) = d0(j) + u'u with u = L0pf_(j) (beta_j - beta0f(j)) / sqrt(c(j)),
// and lam(j) = lambda*_j / c(j). One gamma variate per block.
arma::vec lamstgen_(const arma::vec& beta, const arma::field<arma::vec>& beta0f,
                    const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                    const arma::vec& nu0, const arma::vec& d0, int K, const arma::vec& c,
                    arma::vec& nu1, arma::vec& d1, arma::vec& lam);

// Square roots of the weights of Student-t errors as a scale mixture:
// w_i = sqrt(chi_i / q_i), q_i = (y_i - x_i'beta)^2 / s2 + nu, with n
// chi-square(nu + 1) draws, so that w_i^2 ~ Gamma((nu + 1)/2, rate q_i/2).
arma::vec lamreggen_(const arma::vec& y, int n, const arma::mat& X, const arma::vec& beta,
                     double s2, double nu);
namespace kv {
// lamreggen_ given the residuals e = y - X beta.
arma::vec lamresgen(const arma::vec& e, int n, double s2, double nu);
}  // namespace kv
// The same for n observations of an m-equation system: y and mu hold the
// n*m responses and means observation by observation; with e_i the m
// residuals of observation i, q_i = e_i' Om e_i + nu and chi_i ~
// chi-square(m + nu).
arma::vec lamsuregen_(const arma::vec& y, int n, int m, const arma::vec& mu, const arma::mat& Om,
                      double nu);
