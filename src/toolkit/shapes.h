// Shapes, constants, sequences and element-type conversions.
#pragma once

#include <RcppArmadillo.h>

int rows_(arma::mat x);
int rows_(arma::vec x);
int rows_(arma::Col<unsigned int> x);
int rows_(arma::Col<int> x);
int cols_(arma::mat x);
int cols_(arma::vec x);

arma::mat zeros_(int r, int c);
arma::vec zeros_(int n);
arma::rowvec zerosr_(int n);
arma::mat ones_(int r, int c);
arma::vec ones_(int n);
arma::rowvec onesr_(int n);
arma::mat eye_(int n);
arma::cx_mat eyecx_(int n);
// Row i has its one in column p(i) - 1 (p holds 1-based positions).
arma::mat permutation_(arma::Col<int> p);

// n equally spaced points from a to b; the last point is b exactly.
arma::mat seqa_(double a, double b, int n);
arma::vec seqav_(double a, double b, int n);
arma::Col<int> seqa_(int a, int b, int n);
// start, start+by, ... by repeated addition (n >= 1).
arma::vec seqaby_(double start, double by, int n);
arma::Col<int> seqaby_(int start, int by, int n);
arma::Col<unsigned int> seqai_(int start, int by, int n);

// Truncation toward zero; NaN and infinities become 0, finite values beyond
// the int range saturate at its ends.
arma::Col<int> vectoivec_(arma::vec x);
arma::Mat<int> mattoimat_(arma::mat x);
// Negative elements become 0.
arma::Mat<unsigned int> imattoumat_(arma::Mat<int> x);
