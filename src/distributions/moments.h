// Conversions between prior moments and distribution parameters, with the
// doubled pair (nu, delta): a variance IG(nu/2, delta/2) (shape, scale) and a
// precision Gamma(nu/2, rate delta/2). From moments: returns delta, writes
// nu. To moments: returns the mean, writes the standard deviation.
#pragma once

#include <RcppArmadillo.h>

double paramig_(double mean, double sd, double& nu);
double paramg_(double mean, double sd, double& nu);
arma::vec paramgv_(arma::vec mean, arma::vec sd, arma::vec& nu);
double gammsd_(double nu, double delta, double& sd);
arma::vec gammsdv_(arma::vec nu, arma::vec delta, arma::vec& sd);
// Prints "the mean does not exist for nu/2 <= 1" (the mean is then NaN) and
// "the std. dev does not exist for nu/2 <= 2" (sd is then NaN) to standard
// output and goes on.
double igammsd_(double nu, double delta, double& sd);
arma::vec diricms_(arma::vec alpha, arma::vec& sd);

// ((nu - p - 1) S)^-1, p = columns of S: the Wishart scale whose inverse
// Wishart counterpart has mean S.
arma::mat paramwish_(double nu, arma::mat S);
// Splits paramwish_(nu, S) at the first coordinate into an inverse-gamma
// part (nu1, h = 1/R(0,0)), the normal coefficients b = -R(1:,0)/R(0,0) and
// a Wishart part (nu2 = nu - 1, C = the Schur complement of R(0,0)); returns
// a copy of C. Needs p >= 2.
arma::mat paramwishtoigamnorgam_(double nu, arma::mat S, arma::mat& R, double& nu1, double& h,
                                 arma::vec& b, arma::mat& C, double& nu2);
