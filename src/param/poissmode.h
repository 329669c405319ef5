// Derivatives of regression log-likelihoods and the posterior mode of the
// Poisson regression y_i ~ Poisson(exp(x_i'beta + o_i)) under the prior
// beta ~ N(b0, B0inv^-1) (B0inv a PRECISION).
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Newton-Raphson from the least-squares fit of log(y + 0.5) on X (the
// offset is not used there): g = X'(y - mu) - B0inv (beta - b0), H =
// -X' diag(mu) X - B0inv, beta <- beta - H^-1 g, until sum |g| <= 1e-4, the
// test made after the step. Writes betamode (the last iterate), grad (g at
// the point the last step started from), B1inv = -H and B1 = -H^-1 there.
// Throws std::runtime_error when g or H is not finite, or when 200 steps
// do not reach the tolerance; a singular X'X or H fails with Armadillo's
// error.
vekreg betanewtpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                      const arma::vec& b0, const arma::mat& B0inv);

// Poisson log-likelihood with log link and offset: returns the gradient
// X'(y - mu), mu = exp(X beta + o), and sets V = (X' diag(mu) X)^-1, the
// inverse of the negated Hessian.
arma::vec likpoissgradhess_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                            const arma::vec& beta, arma::mat& V);
// The same for the binary logit log-likelihood, p = 1/(1 + exp(-X beta)):
// returns X'(y - p) and sets V = (X' diag(p (1 - p)) X)^-1.
arma::vec likbinproblgradhess_(const arma::vec& y, const arma::mat& X, const arma::vec& beta,
                               arma::mat& V);
