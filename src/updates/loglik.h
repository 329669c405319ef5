// Log-likelihoods of single-equation regressions: the sum over observations
// of the log density (or log probability) of y_i given the linear predictor
// m_i = x_i'beta. Nothing is drawn; responses are used as given.
#pragma once

#include <RcppArmadillo.h>

// Normal errors with variance v, precision h, or one variance per observation.
double likreg_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double v);
double likreg1_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double h);
double likregv_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, const arma::vec& v);
// Two samples sharing beta, with variances vA and vB.
double likreg_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1, const arma::mat& X2,
               const arma::vec& beta, double vA, double vB);
namespace kv {
// The largest value of likreg_(y, X, beta, v) over beta and v > 0, which
// bounds log p(y) of every model of y = X beta + e, e ~ N(0, v I), whatever
// its priors: -(n/2) (log(2 pi SSE / n) + 1), SSE the least-squares residual
// sum of squares, taken at a lower bound of its rounding. From the R factor
// of the QR factorisation of [X, y] over blocks of rows (no normal equations,
// no copy of X), scale-free in y and in each column of X. +Inf, no bound,
// unless n > k and X, its columns scaled to unit length, has full column rank
// to working accuracy, and where SSE cannot be told from 0. Costs O(n k^2).
double regloglikmax(const arma::vec& y, const arma::mat& X);
}  // namespace kv

// Student-t errors with squared scale s2 (one, or one per observation) and
// nu degrees of freedom.
double likregt_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double s2,
                double nu);
double likregtv_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, const arma::vec& s2,
                 double nu);
double likregt_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1, const arma::mat& X2,
                const arma::vec& beta, double sA, double sB, double nu);

// Binary responses with P(y = 1) = Phi(m), T_nu(m) or exp(m)/(1 + exp(m)).
// For y of 0 or 1 the log probabilities are computed on the log scale of
// the tail concerned, so that a far predictor gives the finite value and not
// log 0; any other y enters the model's formula as written.
double likbinprob_(const arma::vec& y, const arma::mat& X, const arma::vec& beta);
double likbinregt_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double nu);
double likbinprobl_(const arma::vec& y, const arma::mat& X, const arma::vec& beta);

// Poisson counts with log link and offset o: terms y eta - exp(eta) -
// lgamma(y + 1), eta = X beta + o; likpoissnc_ leaves out lgamma(y + 1).
double likpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o, const arma::vec& beta);
double likpoissnc_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                   const arma::vec& beta);
namespace kv {
// The sum of lgamma(y_i + 1), the constant of likpoiss_, and likpoiss_ with
// that sum given (formed once per run): the same value bit for bit.
double lfactsum(const arma::vec& y);
double likpoiss(const arma::vec& y, const arma::mat& X, const arma::vec& o, const arma::vec& beta,
                double lfact);
}  // namespace kv

// Skew-normal errors, theta = (beta, delta) with beta the first k = cols(X)
// elements (further elements are ignored): with e = y - X beta and
// w = s2 + delta^2, the density 2/sqrt(w) phi(e/sqrt(w)) Phi(delta e /
// (sqrt(s2) sqrt(w))).
double likregsn_(const arma::vec& y, const arma::mat& X, const arma::vec& theta, double s2);
