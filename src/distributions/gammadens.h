// Log-gamma functions (R's lgammafn) and the gamma, inverse-gamma and
// Dirichlet log densities. Gamma densities take a shape a and a RATE b,
// inverse-gamma densities a shape a and a SCALE b; arguments are always
// (x, a, b), and both are accurate at every shape (gammadens.cpp says how).
// Vector and matrix forms are element-wise; a single x stands for every
// element and a column x for every column of matrices a and b.
// Sizes are checked a against b ("element-wise multiplication"), then x
// against b ("element-wise multiplication" for b*x, "element-wise division"
// for b/x), then x against a ("element-wise multiplication").
#pragma once

#include <RcppArmadillo.h>

double lngamma_(double x);
arma::mat lngamma_(arma::mat x);
arma::vec lngammav_(arma::vec x);
// The sum of log Gamma(x_i); 0 for an empty x.
double lngammap_(arma::vec x);
// Multivariate log-gamma: p(p-1)/4 log(pi) + sum_j log Gamma(x + (1-j)/2);
// 0 for p = 0, NaN for a negative p.
double lnmgamma_(int p, double x);

double pdfg1_(double x, double a, double b);
arma::vec pdfg1_(arma::vec x, arma::vec a, arma::vec b);
arma::vec pdfg1_(double x, arma::vec a, arma::vec b);
arma::mat pdfg1_(arma::mat x, arma::mat a, arma::mat b);
arma::mat pdfg1_(arma::vec x, arma::mat a, arma::mat b);
arma::mat pdfg1_(double x, arma::mat a, arma::mat b);
arma::rowvec pdfg1r_(double x, arma::rowvec a, arma::rowvec b);

double pdfig1_(double x, double a, double b);
arma::vec pdfig1vvv_(arma::vec x, arma::vec a, arma::vec b);
arma::vec pdfig1_(double x, arma::vec a, arma::vec b);
arma::mat pdfig1_(arma::mat x, arma::mat a, arma::mat b);
arma::mat pdfig1vmm_(arma::vec x, arma::mat a, arma::mat b);
arma::mat pdfig1_(double x, arma::mat a, arma::mat b);
arma::rowvec pdfig1r_(double x, arma::rowvec a, arma::rowvec b);

// log Gamma(sum a) - sum log Gamma(a_i) + sum (a_i - 1) log x_i; x is not
// tested to lie on the simplex.
double pdfdir_(arma::vec x, arma::vec a);
