// Set-up shared by the parametric and the additive regression samplers: the
// run checks, the prior precision of the coefficients from their prior
// covariance, and the least-squares start with its residual variance.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/argchecks.h"

namespace kv {

// Throws std::invalid_argument naming `who` unless nburn >= 0, nkeep > 20
// and n > k: the starting variance divides the least-squares residual sum
// of squares by n - k.
void checkregression(const char* who, int n, int k, int nburn, int nkeep);

// y and X finite, X with rows, y of finite sum of squares, the prior mean
// b0 and covariance B0 (arguments b0pos and b0pos + 1) finite; y is
// argument 1 and X argument 2.
void checkregdata(const char* who, const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, int b0pos);

// B0inv = B0^-1 by the general inverse and B0invb0 = B0inv b0.
void priorprecision(const arma::vec& b0, const arma::mat& B0, arma::mat& B0inv,
                    arma::vec& B0invb0);

// The least-squares solution bhat of X bhat = y (the matrix library's
// solve); writes s2 = startvariance(e, k) with e = y - X bhat.
arma::vec lsstart(const arma::vec& y, const arma::mat& X, double& s2);

// The starting variance e'e / (n - k) of the n residuals e of a fit with k
// regressors (the caller has checked n > k).
double startvariance(const arma::vec& e, arma::uword k);

}  // namespace kv
