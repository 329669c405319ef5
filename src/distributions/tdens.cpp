#include "distributions/tdens.h"

#include <cfloat>
#include <cmath>

#include "distributions/gammadens.h"
#include "toolkit/constants.h"

namespace {

// log Gamma(x + h) - log Gamma(x) - h log x for x >= 1e3, from Stirling's
// series log Gamma(y) = (y - 1/2) log y - y + log sqrt(2 pi) + 1/(12 y)
// - 1/(360 y^3) + ...: the large terms cancel algebraically, leaving
// (x + h - 1/2) log1p(h/x) - h and the difference of the series' tails,
// whose first omitted term is below 1/(1260 x^5) < 1e-18.
double lgammaratio(double x, double h) {
    const double y = x + h;
    const double tail = -h / (12.0 * x * y) - (1.0 / (y * y * y) - 1.0 / (x * x * x)) / 360.0;
    return ((y - 0.5) * std::log1p(h / x) - h) + tail;
}

// kv::tdist of every element of d.
arma::vec tdist(const arma::vec& d, double s2, double nu) {
    if (kv::tscaleoverflows(nu, s2)) return d % d / s2 / nu;
    return d % d / (nu * s2);
}

// The constant part K, with the scale entering as log(sqrt(s2)).
double t_const(double s2, double nu) { return kv::tlognorm(nu, 1.0) - std::log(std::sqrt(s2)); }

// K - ((nu + 1)/2) log(d^2/(nu s2) + 1) for every element of d = x - mu.
arma::vec t_kernel(const arma::vec& d, double s2, double nu) {
    const double c = (nu + 1.0) * 0.5;
    return t_const(s2, nu) - kv::tkernel(c, tdist(d, s2, nu));
}

}  // namespace

// As written, (log Gamma((nu + k)/2) - log Gamma(nu/2)) - (k/2) log(pi nu),
// while the two log-gamma values sum to at most kv::cancelbound in magnitude.
// At a larger nu they are each about (nu/2) log(nu/2) and their difference
// about (k/2) log(nu/2); their rounding reaches 1e-3 at nu = 1e12 and the
// whole difference near nu = 1e16. There the constant is -(k/2) log(2 pi)
// plus Stirling's correction lgammaratio(nu/2, k/2), which tends to 0 as nu
// grows (the bound is passed near nu = 3.6e5 for k = 1).
double kv::tlognorm(double nu, double k) {
    const double a = (k + nu) * 0.5, x = nu * 0.5;
    const double la = lngamma_(a), lx = lngamma_(x);
    const bool large = x >= 1e3 && x <= DBL_MAX && k >= 0.0 && k <= DBL_MAX;
    if (large && !(std::fabs(la) + std::fabs(lx) <= kv::cancelbound))
        return lgammaratio(x, k * 0.5) - (k * 0.5) * kv::ln2pi;
    return (la - lx) - (k * 0.5) * std::log(kv::pi * nu);
}

arma::vec kv::tkernel(double c, const arma::vec& q) {
    if (c <= kv::cancelbound) return c * arma::log(q + 1.0);
    return c * arma::log1p(q);
}

double pdft1_(double x, double mu, double s2, double nu) {
    return t_const(s2, nu) - kv::tkernel((nu + 1.0) * 0.5, kv::tdist(x - mu, s2, nu));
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
    return (kv::tlognorm(nu, 1.0) - 0.5 * arma::log(s2)) - kv::tkernel(c, arma::vec(q / nu));
}
