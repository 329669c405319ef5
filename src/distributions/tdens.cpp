/*
 * Each density is a constant free of x plus a kernel in the squared distance from mu. With a
 * single scale the constant is computed once per call and t_kernel serves the column forms. A
 * scale per element turns the log(s2) term into a column, so pdft1vvv_ writes the formula out
 * itself.
 */
#include "distributions/tdens.h"

#include <cmath>

#include "distributions/gammadens.h"
#include "toolkit/constants.h"

namespace {

// The constant part K, with the scale entering as log(sqrt(s2)).
double t_const(double s2, double nu) { return kv::tlognorm(nu, 1.0) - std::log(std::sqrt(s2)); }

// K - ((nu + 1)/2) log(d^2/(nu s2) + 1) for every element of d = x - mu.
arma::vec t_kernel(const arma::vec& d, double s2, double nu) {
    const double c = (nu + 1.0) * 0.5;
    return t_const(s2, nu) + (-c) * arma::log(d % d / (nu * s2) + 1.0);
}

}  // namespace

double kv::tlognorm(double nu, double k) {
    // For nu = 1 and k = 1, a is 1 and the result is -log(pi), the Cauchy log density at its
    // centre.
    const double a = (k + nu) * 0.5;
    return (lngamma_(a) - lngamma_(nu * 0.5)) - (k * 0.5) * std::log(kv::pi * nu);
}

double pdft1_(double x, double mu, double s2, double nu) {
    const double d = x - mu;
    return t_const(s2, nu) + (-(nu + 1.0) * 0.5) * std::log(d * d / (nu * s2) + 1.0);
}

arma::vec pdft1_(const arma::vec& x, const arma::vec& mu, double s2, double nu) {
    return t_kernel(x - mu, s2, nu);
}
arma::vec pdft1v_(const arma::vec& x, double mu, double s2, double nu) {
    return t_kernel(x - mu, s2, nu);
}
arma::vec pdft1vv_(const arma::vec& x, const arma::vec& mu, double s2, double nu) {
    return t_kernel(x - mu, s2, nu);
}

arma::vec pdft1vvv_(const arma::vec& x, const arma::vec& mu, const arma::vec& s2, double nu) {
    const arma::vec d = x - mu;
    const arma::vec q = d % d / s2;
    const double c = (nu + 1.0) * 0.5;
    return (kv::tlognorm(nu, 1.0) - 0.5 * arma::log(s2)) + (-c) * arma::log(q / nu + 1.0);
}
