// Gamma, inverse-gamma, chi-square and beta variates from R's generators.
//
// Gamma(a) has scale 1; a rate b divides the draw by b, an inverse-gamma
// scale b is divided by it. Edge rules, tested before R's generator is
// reached: a gamma shape of 0 gives 0 and a NaN, negative or infinite shape
// gives NaN, with no draw taken; a chi-square df that is NaN, negative or
// infinite gives NaN with no draw. Beta shapes are passed to R untested.
// Matrices are filled column by column.
#pragma once

#include <RcppArmadillo.h>

double rndg_(double a);
double rndg_(double a, double b);
arma::vec rndg_(arma::vec a);
arma::mat rndg_(int r, int c, double a);
arma::mat rndg_(int r, int c, double a, double b);
arma::mat rndg_(arma::mat A);

double rndig_(double a, double b);
arma::vec rndig_(int n, double a, double b);
arma::mat rndig_(int r, int c, double a, double b);

double rndc_(double df);
arma::vec rndc_(int n, double df);
arma::mat rndc_(int r, int c, double df);
arma::vec rndc_(arma::vec df);
arma::mat rndc_(arma::mat D);
double rchisqs(double df);
arma::vec rchisqa(int n, double df);

double rndb_(double a, double b);
double rndb_(double a, int b);
arma::vec rndb_(int n, double a, double b);
arma::vec rndb_(int n, double a, int b);
arma::mat rndb_(int r, int c, double a, double b);
