// Uniform, standard normal and uniform integer variates from R's generator.
// Uniforms lie strictly inside (0, 1); matrices are filled column by column.
#pragma once

#include <RcppArmadillo.h>

double rndu_();
arma::vec rndu_(int n);
arma::mat rndu_(int r, int c);
double rndn_();
arma::vec rndn_(int n);
arma::mat rndn_(int r, int c);
double rnorma();
arma::vec rnorma(int n);

// Uniforms on (lo, hi): U*(hi - lo) + lo, with no test of lo < hi.
arma::mat rndu1_(int r, int c, double lo, double hi);
// ceil(n*u): uniform on 1..n for n >= 1.
int rndint_(int n);
// count draws uniform on 1..N, as doubles (bound first, count second).
arma::vec rndint_(int N, int count);
// m elements of x chosen uniformly with replacement; all m uniforms are
// drawn before an element is read, so an empty x throws after the draws.
arma::vec rndint1_(arma::vec x, int m);
