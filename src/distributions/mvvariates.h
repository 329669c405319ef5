// Multivariate normal and Student-t, matrix-normal, Wishart, inverse-Wishart
// and Dirichlet variates. Cholesky factors are upper triangular (U'U = A).
//
// Covariance-type members (rndmvn_, rndmvt_, rmvta) return mu + U'z with
// U = chol(S); precision-type members (rndmvn1_, rndmvt1_) return mu + x
// with U x = z, U = chol(P), so that x has covariance P^-1. All of them and
// rndw_ first replace their matrix by (A + A')/2; rmatn_ does not. The
// Student-t members divide by sqrt(w/nu), w one chi-square(nu) drawn after
// the normals.
#pragma once

#include <RcppArmadillo.h>

arma::vec rndmvn_(const arma::vec& mu, const arma::mat& S);
arma::vec rndmvt_(double nu, const arma::vec& mu, const arma::mat& S);
namespace kv {
// rndmvt_ with the upper factor U of (S + S')/2 supplied.
arma::vec rndmvtchol(double nu, const arma::vec& mu, const arma::mat& U);
}  // namespace kv
arma::vec rmvta(double nu, const arma::vec& mu, const arma::mat& S);
arma::vec rndmvn1_(const arma::vec& mu, const arma::mat& P);
arma::vec rndmvt1_(double nu, const arma::vec& mu, const arma::mat& P);

// M + chol(U)' Z chol(V), Z an r x c matrix of standard normals drawn
// first: Cov(vec X) = V (x) U.
arma::mat rmatn_(const arma::mat& M, const arma::mat& U, const arma::mat& V, int r, int c);

// Wishart with nu degrees of freedom and scale R (mean nu R), by the
// Bartlett decomposition: the lower triangle T is drawn row by row (normals
// left of the diagonal, sqrt(chi-square(nu - i)) on it), then U'(T T')U with
// U = chol(R).
arma::mat rndw_(double nu, const arma::mat& R);
// inv(W) for W = rndw_(nu, inv(R)), general inverses.
arma::mat rndiw_(double nu, const arma::mat& R);

// Gamma(a_i, 1) draws divided by their sum; a_i = 0 gives exactly 0 without
// a draw. rndiric_ draws inside one scope, randiric_ one scope per draw.
arma::vec rndiric_(const arma::vec& a);
arma::vec randiric_(const arma::vec& a);
