// Student-t log densities with location mu, SQUARED scale s2 and nu degrees
// of freedom (the density of mu + sqrt(s2) T), element-wise in the column
// forms; arguments always (x, mu, s2, nu). A location column of another
// length than x throws the "subtraction" size error; in pdft1vvv_ an s2 of
// another length throws "element-wise division".
#pragma once

#include <RcppArmadillo.h>

#include <cmath>

#include "toolkit/constants.h"

namespace kv {
// The log normalising constant of the k-variate Student-t density with nu
// degrees of freedom and unit scale: (log Gamma((nu + k)/2) - log Gamma(nu/2))
// - (k/2) log(pi nu), accurate at every nu (tdens.cpp).
double tlognorm(double nu, double k);

// The kernel c log(1 + q) of a Student-t log density, c = (nu + k)/2 and q
// the squared standardised distance over nu: as written, c log(q + 1), while
// c <= cancelbound (the rounding of q + 1 then costs at most c 2^-53 < 2^-31);
// beyond, c log1p(q), which keeps the q that a large nu puts below rounding.
inline double tkernel(double c, double q) {
    return c <= cancelbound ? c * std::log(q + 1.0) : c * std::log1p(q);
}
arma::vec tkernel(double c, const arma::vec& q);

// The kernel's q for a squared scale s2, d^2/(nu s2); where nu s2 overflows
// (a huge nu on a large scale), d^2/s2/nu.
inline bool tscaleoverflows(double nu, double s2) {
    return std::isinf(nu * s2) && std::isfinite(nu) && std::isfinite(s2);
}
inline double tdist(double d, double s2, double nu) {
    return tscaleoverflows(nu, s2) ? d * d / s2 / nu : d * d / (nu * s2);
}
}  // namespace kv

double pdft1_(double x, double mu, double s2, double nu);
arma::vec pdft1_(const arma::vec& x, const arma::vec& mu, double s2, double nu);
arma::vec pdft1v_(const arma::vec& x, double mu, double s2, double nu);
// The same values as pdft1_ of a location column.
arma::vec pdft1vv_(const arma::vec& x, const arma::vec& mu, double s2, double nu);
// One squared scale per element.
arma::vec pdft1vvv_(const arma::vec& x, const arma::vec& mu, const arma::vec& s2, double nu);
