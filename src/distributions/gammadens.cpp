#include "distributions/gammadens.h"

#include <cfloat>
#include <cmath>

#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

// The gamma and inverse-gamma log densities are evaluated as written,
// ((a log b - log Gamma(a)) + (a - 1) log x) - b x and its inverse-gamma
// twin, wherever that loses nothing. The terms cancel: at a shape a = b = 1e16
// (a prior mean 1 with sd 1e-8) each is about 4e17 and the value about 17.5,
// and the rounding of the terms swamps it. So where their magnitudes sum
// beyond kv::cancelbound (or overflow) for a point, shape and rate that are
// finite and positive, the saddle-point form replaces the written one: b x
// has the unit-rate Gamma(a) law, whose log density R's own gamma density
// gives as -stirlerr(a - 1) - bd0(a - 1, b x) - log sqrt(2 pi (a - 1)) (the
// Poisson form of Loader's saddle-point expansion; for a < 1 its shape-a twin),
// none of whose terms is larger than the result, so it is accurate at every
// shape; log b is then added for the change of scale. The point's own
// rounding limits any form: near the mode a relative change e of b x is
// e sqrt(a) sd's, so from a = 1e32 on the doubles next to the mode lie a sd
// and more from it; the density is then accurate at the point as given.
// Everywhere else (x <= 0, a zero or negative shape or rate, NaN, infinities,
// b x outside the normal range) the written form gives its IEEE results.

namespace {

bool finitepositive(double v) { return v > 0.0 && v <= DBL_MAX; }

// Whether terms of these magnitudes, cancelling, lose more than the bound
// allows (NaN or an overflow to infinity counts as losing).
bool cancels(double t1, double t2, double t3, double t4) {
    return !(std::fabs(t1) + std::fabs(t2) + std::fabs(t3) + std::fabs(t4) <= kv::cancelbound);
}

// The log density of the unit-rate Gamma(a) law at a normal positive u, by
// R's saddle-point form.
double unitgamma(double u, double a) { return Rf_dgamma(u, a, 1.0, 1); }

// The gamma log density at (x, a, b) in the saddle-point form, into v, where
// the written form with log Gamma(a) = lg would cancel; false where the
// written form stands.
bool gammasaddle(double x, double a, double b, double lg, double& v) {
    if (!(finitepositive(x) && finitepositive(a) && finitepositive(b))) return false;
    const double bx = b * x;
    if (!(bx >= DBL_MIN && bx <= DBL_MAX)) return false;
    if (!cancels(a * std::log(b), lg, (a - 1.0) * std::log(x), bx)) return false;
    v = std::log(b) + unitgamma(bx, a);
    return true;
}

// The same for the inverse gamma: 1/x is Gamma(a, rate b), so b/x is
// unit-rate Gamma(a), and the density at x is that at u = b/x times u/x.
bool invgammasaddle(double x, double a, double b, double lg, double& v) {
    if (!(finitepositive(x) && finitepositive(a) && finitepositive(b))) return false;
    const double u = b / x;
    if (!(u >= DBL_MIN && u <= DBL_MAX)) return false;
    if (!cancels(a * std::log(b), lg, (a + 1.0) * std::log(x), u)) return false;
    v = (std::log(u) - std::log(x)) + unitgamma(u, a);
    return true;
}

// Element i of a matrix, or a single value standing for every element.
double at(double x, arma::uword) { return x; }
template <class T>
double at(const T& x, arma::uword i) {
    return x(i);
}

// The written values `out`, with the saddle-point form put in where it
// applies; lg holds log Gamma(a).
template <class T, class X, class Saddle>
T patched(T out, const X& x, const T& a, const T& b, const arma::mat& lg, Saddle saddle) {
    double v;
    for (arma::uword i = 0; i < out.n_elem; ++i)
        if (saddle(at(x, i), a(i), b(i), lg(i), v)) out(i) = v;
    return out;
}

// Gamma (shape, rate): ((a log b - lgamma a) + (a - 1) log x) - b x.
template <class T>
T gamma_log(const T& x, const T& a, const T& b) {
    const arma::mat lg = lngamma_(a);
    const T k = a % arma::log(b) - lg;
    const T bx = b % x;
    return patched(T((k + (a - 1.0) % arma::log(x)) - bx), x, a, b, lg, gammasaddle);
}
template <class T>
T gamma_log(double x, const T& a, const T& b) {
    const arma::mat lg = lngamma_(a);
    const T k = a % arma::log(b) - lg;
    return patched(T((k + (a - 1.0) * std::log(x)) - b * x), x, a, b, lg, gammasaddle);
}

// Inverse gamma (shape, scale): ((a log b - lgamma a) - (a + 1) log x) - b/x.
template <class T>
T invgamma_log(const T& x, const T& a, const T& b) {
    const arma::mat lg = lngamma_(a);
    const T k = a % arma::log(b) - lg;
    const T bx = b / x;
    return patched(T((k - (a + 1.0) % arma::log(x)) - bx), x, a, b, lg, invgammasaddle);
}
template <class T>
T invgamma_log(double x, const T& a, const T& b) {
    const arma::mat lg = lngamma_(a);
    const T k = a % arma::log(b) - lg;
    return patched(T((k - (a + 1.0) * std::log(x)) - b / x), x, a, b, lg, invgammasaddle);
}

}  // namespace

double lngamma_(double x) { return Rf_lgammafn(x); }

arma::mat lngamma_(arma::mat x) {
    // x is a by-value copy, so transforming it in place leaves the caller's matrix unchanged.
    x.transform([](double v) { return Rf_lgammafn(v); });
    return x;
}

arma::vec lngammav_(arma::vec x) { return lngamma_(x); }

double lngammap_(arma::vec x) { return arma::accu(lngamma_(x)); }

double lnmgamma_(int p, double x) {
    if (p < 0) return R_NaN;
    // The p arguments descend from x in steps of one half: p = 3 and x = 5 give 5, 4.5 and 4, with
    // a factor of 3 * 2 * 0.25 = 1.5 on log(pi).
    const arma::vec v = seqav_(x, x - 0.5 * (p - 1), p);
    return ((p * (p - 1)) * 0.25) * kv::lnpi + lngammap_(v);
}

double pdfg1_(double x, double a, double b) {
    const double lg = lngamma_(a);
    double v;
    if (gammasaddle(x, a, b, lg, v)) return v;
    return ((a * std::log(b) - lg) + (a - 1.0) * std::log(x)) - b * x;
}
arma::vec pdfg1_(arma::vec x, arma::vec a, arma::vec b) { return gamma_log(x, a, b); }
arma::vec pdfg1_(double x, arma::vec a, arma::vec b) { return gamma_log(x, a, b); }
arma::mat pdfg1_(arma::mat x, arma::mat a, arma::mat b) { return gamma_log(x, a, b); }
arma::mat pdfg1_(arma::vec x, arma::mat a, arma::mat b) {
    return gamma_log(arma::mat(arma::repmat(x, 1, a.n_cols)), a, b);
}
arma::mat pdfg1_(double x, arma::mat a, arma::mat b) { return gamma_log(x, a, b); }
arma::rowvec pdfg1r_(double x, arma::rowvec a, arma::rowvec b) { return gamma_log(x, a, b); }

double pdfig1_(double x, double a, double b) {
    const double lg = lngamma_(a);
    double v;
    if (invgammasaddle(x, a, b, lg, v)) return v;
    return ((a * std::log(b) - lg) - (a + 1.0) * std::log(x)) - b / x;
}
arma::vec pdfig1vvv_(arma::vec x, arma::vec a, arma::vec b) { return invgamma_log(x, a, b); }
arma::vec pdfig1_(double x, arma::vec a, arma::vec b) { return invgamma_log(x, a, b); }
arma::mat pdfig1_(arma::mat x, arma::mat a, arma::mat b) { return invgamma_log(x, a, b); }
arma::mat pdfig1vmm_(arma::vec x, arma::mat a, arma::mat b) {
    return invgamma_log(arma::mat(arma::repmat(x, 1, a.n_cols)), a, b);
}
arma::mat pdfig1_(double x, arma::mat a, arma::mat b) { return invgamma_log(x, a, b); }
arma::rowvec pdfig1r_(double x, arma::rowvec a, arma::rowvec b) { return invgamma_log(x, a, b); }

double pdfdir_(arma::vec x, arma::vec a) {
    // With a = (1, 1, 1) this sum is 0 for positive x, and the result is log Gamma(3) = log 2.
    const double s1 = arma::accu((a - 1.0) % arma::log(x));
    const double g = lngamma_(arma::accu(a));
    const double s3 = arma::accu(lngamma_(a));
    return s1 + (g - s3);
}
