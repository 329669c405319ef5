// Multivariate normal and Student-t log densities whose matrix parameter is
// a PRECISION P (Student-t: an inverse scale, the scale matrix being P^-1),
// and Wishart and inverse-Wishart log densities. With U = chol(P), taken
// from P as given (no symmetrisation: the upper triangle is read),
// z = U (x - mu), q = z'z and s = sum log U_ii = log|P| / 2:
//   normal     s - (k/2) log 2 pi - q/2,
//   Student-t  log G((nu + k)/2) - log G(nu/2) - (k/2) log(pi nu) + s
//              - ((nu + k)/2) log(q/nu + 1).
// Matrix members take one observation per column of X, with its mean in the
// same column of M; the "2" members evaluate one observation against K
// components and return one value per component, never their sum.
#pragma once

#include <RcppArmadillo.h>

double pdfmvn1_(const arma::vec& x, const arma::vec& mu, const arma::mat& P);
// The same with the upper factor R of P supplied (R'R = P).
double pdfmvn1a_(const arma::vec& x, const arma::vec& mu, const arma::mat& R);
arma::vec pdfmvn1_(const arma::mat& X, const arma::mat& M, const arma::mat& P);

// Entry i: the normal log density of x with mean mu_i and precision c w_i.
arma::vec pdfmvn2_(double x, const arma::rowvec& mu, double c, const arma::rowvec& w);
arma::vec pdfmvn2_(double x, double mu, double c, const arma::rowvec& w);
// Entry j: the normal log density of x with mean mu and precision lambda_j P.
arma::vec pdfmvn2_(const arma::vec& x, const arma::vec& mu, const arma::mat& P,
                   const arma::rowvec& lambda);

// Scalar x with precision h.
double pdfmvt1_(double x, double mu, double h, double nu);
double pdfmvt1_(const arma::vec& x, const arma::vec& mu, const arma::mat& P, double nu);
namespace kv {
// The same with the upper factor U of P supplied (U'U = P).
double pdfmvt1chol(const arma::vec& x, const arma::vec& mu, const arma::mat& U, double nu);
}  // namespace kv
arma::vec pdfmvt1_(const arma::mat& X, const arma::mat& M, const arma::mat& P, double nu);
// The values of pdfmvt1_(X, M, P, nu), formed for all columns at once.
arma::vec pdfmvt1a_(const arma::mat& X, const arma::mat& M, const arma::mat& P, double nu);

// Entry i: pdft1_(x, mu, (1/c)/r_i, nu_i), one location for all
// (pdfmvt2_) or one per component (pdfmvt2r_).
arma::vec pdfmvt2_(double x, double mu, double c, const arma::rowvec& r, const arma::vec& nu);
arma::vec pdfmvt2r_(double x, const arma::rowvec& mu, double c, const arma::rowvec& r,
                    const arma::vec& nu);
// Entry j: the Student-t log density of x with inverse scale lambda_j P and
// nu_j degrees of freedom.
arma::vec pdfmvt2_(const arma::vec& x, const arma::vec& mu, const arma::mat& P,
                   const arma::rowvec& lambda, const arma::vec& nu);

// Wishart with nu degrees of freedom and scale R^-1 (R the INVERSE scale;
// mean nu R^-1); for 1 x 1 W the gamma density with shape nu/2, rate R/2.
double pdfwish1_(const arma::mat& W, const arma::mat& R, double nu);
// Inverse Wishart with scale S; for 1 x 1 W the inverse-gamma density with
// shape nu/2, scale S/2.
double pdfiwish1_(const arma::mat& W, const arma::mat& S, double nu);
