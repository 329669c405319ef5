// Reductions of a vector to one number and of each column of a matrix to one
// number. Extremes skip NaN elements, so all-NaN input gives -inf (max) or
// +inf (min).
#pragma once

#include <RcppArmadillo.h>

#include <initializer_list>

double sumc_(const arma::vec& x);
// Adds modulo 2^32, so an overflowing sum wraps.
int sumc_(const arma::Col<int>& x);
arma::vec sumc_(const arma::mat& X);
arma::vec meanc_(const arma::mat& X);
double medianc_(const arma::vec& x);
arma::vec medianc_(const arma::mat& X);
double maxc_(const arma::vec& x);
int maxc_(const arma::Col<int>& x);
arma::vec maxc_(const arma::mat& X);
// The larger of a and b; a NaN argument yields the other, two NaNs -inf.
double maxc_(double a, double b);
double minc_(const arma::vec& x);
int minc_(const arma::Col<int>& x);
arma::vec minc_(const arma::mat& X);
arma::vec cumsumc_(const arma::vec& x);
arma::mat cumsumc_(const arma::mat& X);
// Sample standard deviations, divisor n - 1 (0 for fewer than 2 elements).
double stdc1_(const arma::vec& x);
arma::vec stdc_(const arma::mat& X);
// Column products as a c x 1 matrix.
arma::mat prodc_(const arma::mat& X);
// Correlations of the columns of X with those of Y; a one-row argument is
// read as one column.
arma::mat corr_(const arma::mat& X, const arma::mat& Y);

namespace kv {
// The sum of finite terms rounded once from its exact value (Shewchuk's
// exact partial sums), whatever their order and however they cancel.
double exactsum(std::initializer_list<double> terms);
}  // namespace kv
