// Gibbs sampler of the Gaussian seemingly unrelated regression in the
// stacked layout of sureupdates.h, with the priors beta ~ N(b0, B0) (B0 a
// COVARIANCE) and W = Omega^-1 ~ Wishart(nu0, R0), R0 = paramwish_(nu0, Om0)
// so that the prior mean of Omega is Om0 (nu0 > d + 1).
//
// W starts from one prior draw; each sweep draws beta given W
// (b1 + chol(B1)' z, K normals) and then W given beta (rndw_). The log
// marginal likelihood is evaluated at the coefficient medians and at W* =
// the symmetric matrix of the element-wise medians of the packed W draws,
// with W*'s ordinate averaged over the kept sweeps; nse is the standard
// error of that average, or +Inf where nu0 is so large (beyond about 1e12
// for two equations) that the rounding of the two Wishart ordinates, whose
// terms of order nu0 d log(nu0) cancel, may move the estimate by a tenth.
// W* need not be positive definite: the inversion of W* then fails and no
// result is returned.
//
// Both refuse, before drawing (std::invalid_argument naming the argument),
// priors that do not fit the K coefficients and d equations: b0 of K
// means, B0 a K x K and Om0 a d x d positive definite covariance, nu0
// finite and > d + 1.
//
// Progress: every 1000th sweep (gausssure1_: 2000th), counted from the first
// burn-in sweep, "this is g<count>", "this is beta", beta, "this is omega",
// the packed Omega and the stars.
#pragma once

#include <RcppArmadillo.h>

#include <limits>

// Draws and ordinates; mat3 .. mat6 and d6 .. d9 are never written.
struct veksure {
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();
    // beta (K x m) and packed Omega (d(d+1)/2 x m) draws; R0 the prior
    // Wishart scale (gausssure_ only)
    arma::mat betam, omegam, mat3, mat4, mat5, mat6, R0;
    double loglik = unset, priorbeta = unset, priorom = unset, pdfb = unset, pdfom = unset,
           d6 = unset, d7 = unset, d8 = unset, d9 = unset, logmarg = unset, nse = unset;
};

// Y n x d (observation i, equation j), X the regressors of the equations in
// consecutive column blocks of k(j) columns; Y needs at least one row
// (else std::invalid_argument).
veksure gausssure_(const arma::mat& Y, const arma::mat& X, const arma::Col<int>& k,
                   const arma::vec& b0, const arma::mat& B0, double nu0, const arma::mat& Om0,
                   int burn, int m);
// The same for data already stacked: y (n d) and X ((n d) x K). Throws
// std::invalid_argument when n < 1, y is empty or its length is not a
// multiple of n, or K is not the number of columns of X (at least 1).
veksure gausssure1_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::vec& b0,
                    const arma::mat& B0, double nu0, const arma::mat& Om0, int burn, int m);
