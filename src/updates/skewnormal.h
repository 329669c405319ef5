// Full-conditional draws of the regression y = X beta + lambda z + e with
// positive latent components z and e ~ N(0, s2 I), the coefficient lambda
// (centre lam0, variance g s2) integrated out: y - X beta - lam0 z then has
// the covariance s2 V, V = I + g z z', whose inverse
// V^-1 = I - g z z' / (1 + g z'z) is applied without forming an n x n
// matrix.
#pragma once

#include <RcppArmadillo.h>

// s2 from IG(nu1/2, d1/2) under the prior IG(nu0/2, d0/2): nu1 = n + nu0
// (written first), d1 = r'V^-1 r + d0 with r = y - X beta - lam0 z; one
// Gamma(nu1/2, 1) variate G gives (d1/2)/G.
double s2treggensn_(const arma::vec& y, int n, const arma::mat& X, const arma::vec& beta,
                    const arma::vec& z, double lam0, double g, double nu0, double d0, double& nu1,
                    double& d1);

// beta from N(b1, B1) under the prior precision B0inv and B0b0 = B0inv b0.
// P stands for X'X; with w = y - lam0 z: B1inv = B0inv + X'V^-1 X / s2 (P
// taking the place of X'X), B1 = B1inv^-1 (symmetric positive-definite
// inverse), b1 = B1 (X'V^-1 w / s2 + B0b0), all three written before the
// draw b1 + R'e, R'R = B1, with e k standard normals. lnord is the log
// density of N(b1, B1) at point when flag is 1, else 0; the ordinate draws
// nothing. n is not read.
arma::vec betareggensn_(const arma::vec& y, int n, const arma::mat& X, int k, const arma::mat& P,
                        const arma::vec& z, double lam0, double g, double s2,
                        const arma::vec& B0b0, const arma::mat& B0inv, const arma::vec& point,
                        int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord);

namespace kv {
// The same draw to rounding from one factorisation of B1inv (no inverse),
// for a sweep: b1, B1 and B1inv are not returned.
arma::vec betadrawsn(const arma::vec& y, const arma::mat& X, int k, const arma::mat& P,
                     const arma::vec& z, double lam0, double g, double s2, const arma::vec& B0b0,
                     const arma::mat& B0inv, const arma::vec& point, int flag, double& lnord);
}  // namespace kv
