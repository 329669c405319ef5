/*
 * Evaluates log-gamma values and the gamma, inverse-gamma and Dirichlet log densities. The vector
 * and matrix overloads pass through two pairs of templates, one pair per family, which share the
 * normalising term of gamma_norm; the all-scalar densities write the same formula out with the
 * same grouping of terms. Nothing is exponentiated, so results stay on the log scale.
 */
#include "distributions/gammadens.h"

#include <cmath>

#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

namespace {

// a*log(b) - log Gamma(a), element-wise.
template <class T>
T gamma_norm(const T& a, const T& b) {
    // The product of a and b is formed first of all, so a size mismatch between these two is
    // reported before x is looked at.
    return a % arma::log(b) - lngamma_(a);
}

// Gamma (shape, rate): ((a log b - lgamma a) + (a - 1) log x) - b x.
template <class T>
T gamma_log(const T& x, const T& a, const T& b) {
    const T k = gamma_norm(a, b);
    // b % x is formed ahead of the return expression so that x is checked against b before it is
    // checked against a.
    const T bx = b % x;
    return (k + (a - 1.0) % arma::log(x)) - bx;
}
template <class T>
T gamma_log(double x, const T& a, const T& b) {
    // With a scalar x its logarithm is taken once and no size check against x arises.
    const T k = gamma_norm(a, b);
    return (k + (a - 1.0) * std::log(x)) - b * x;
}

// Inverse gamma (shape, scale): ((a log b - lgamma a) - (a + 1) log x) - b/x.
template <class T>
T invgamma_log(const T& x, const T& a, const T& b) {
    const T k = gamma_norm(a, b);
    const T bx = b / x;
    return (k - (a + 1.0) % arma::log(x)) - bx;
}
template <class T>
T invgamma_log(double x, const T& a, const T& b) {
    const T k = gamma_norm(a, b);
    return (k - (a + 1.0) * std::log(x)) - b / x;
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
    return ((a * std::log(b) - lngamma_(a)) + (a - 1.0) * std::log(x)) - b * x;
}
arma::vec pdfg1_(arma::vec x, arma::vec a, arma::vec b) { return gamma_log(x, a, b); }
arma::vec pdfg1_(double x, arma::vec a, arma::vec b) { return gamma_log(x, a, b); }
arma::mat pdfg1_(arma::mat x, arma::mat a, arma::mat b) { return gamma_log(x, a, b); }
arma::mat pdfg1_(arma::vec x, arma::mat a, arma::mat b) {
    // The arma::mat wrapper turns the repmat expression into a matrix, which lets the template
    // deduce one type T for all three arguments.
    return gamma_log(arma::mat(arma::repmat(x, 1, a.n_cols)), a, b);
}
arma::mat pdfg1_(double x, arma::mat a, arma::mat b) { return gamma_log(x, a, b); }
arma::rowvec pdfg1r_(double x, arma::rowvec a, arma::rowvec b) { return gamma_log(x, a, b); }

double pdfig1_(double x, double a, double b) {
    return ((a * std::log(b) - lngamma_(a)) - (a + 1.0) * std::log(x)) - b / x;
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
