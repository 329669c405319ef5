// Standard normal and Student-t distribution and quantile functions: R's
// own routines, element by element, lower tail, on the natural scale.
// Results have the shape of the first argument; nu is one value for all.
#pragma once

#include <RcppArmadillo.h>

double cdfn_(double x);
arma::vec cdfnv_(arma::vec x);
arma::mat cdfn_(arma::mat X);

double cdfninv_(double p);
arma::vec cdfninv_(arma::vec p);
arma::mat cdfninv_(arma::mat P);

double cdft_(double x, double nu);
arma::vec cdftv_(arma::vec x, double nu);
arma::mat cdft_(arma::mat X, double nu);

double cdftinv_(double p, double nu);
arma::vec cdftinv_(arma::vec p, double nu);
arma::mat cdftinv_(arma::mat P, double nu);
