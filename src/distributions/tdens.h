// Student-t log densities with location mu, SQUARED scale s2 and nu degrees
// of freedom (the density of mu + sqrt(s2) T), element-wise in the column
// forms; arguments always (x, mu, s2, nu). A location column of another
// length than x throws the "subtraction" size error; in pdft1vvv_ an s2 of
// another length throws "element-wise division".
#pragma once

#include <RcppArmadillo.h>

namespace kv {
// The log normalising constant of the k-variate Student-t density with nu
// degrees of freedom and unit scale: (log Gamma((nu + k)/2) - log Gamma(nu/2))
// - (k/2) log(pi nu).
double tlognorm(double nu, double k);
}  // namespace kv

double pdft1_(double x, double mu, double s2, double nu);
arma::vec pdft1_(const arma::vec& x, const arma::vec& mu, double s2, double nu);
arma::vec pdft1v_(const arma::vec& x, double mu, double s2, double nu);
// The same values as pdft1_ of a location column.
arma::vec pdft1vv_(const arma::vec& x, const arma::vec& mu, double s2, double nu);
// One squared scale per element.
arma::vec pdft1vvv_(const arma::vec& x, const arma::vec& mu, const arma::vec& s2, double nu);
