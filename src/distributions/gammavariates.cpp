/*
 * Draws gamma, inverse-gamma, chi-square and beta variates through R's generators. Scalar draws
 * and element-wise draws open a kv::rngscope and apply a rule to each parameter, while fills from
 * a single parameter decide once whether it is valid and then leave the loop to kv::rngfill. Rates
 * and inverse-gamma scales are applied to finished unit-scale gamma draws, so they do not affect
 * how many draws are taken.
 */
#include "distributions/gammavariates.h"

#include <cmath>

#include "distributions/rngscope.h"

namespace {

// One Gamma(a, scale 1) by the edge rules; to be called inside a scope.
double gamma_rule(double a) {
    if (a == 0.0) return 0.0;
    // A NaN shape fails the comparison with 0 above and is caught here by isfinite.
    if (!std::isfinite(a) || a < 0.0) return R_NaN;
    return Rf_rgamma(a, 1.0);
}

double chisq_rule(double df) {
    if (!std::isfinite(df) || df < 0.0) return R_NaN;
    // A chi-square is a gamma with shape df/2 and scale 2. A df of 0 passes the test and reaches R
    // with shape 0.
    return Rf_rgamma(df * 0.5, 2.0);
}

// All elements from one parameter: the rule is settled once for it, and a
// parameter that takes no draw fills the result without entering a scope.
template <class T>
T gamma_fill(T out, double a) {
    if (a > 0.0 && std::isfinite(a))
        return kv::rngfill(std::move(out), [a] { return Rf_rgamma(a, 1.0); });
    // Only a zero, negative or non-finite shape arrives here, so gamma_rule returns before its
    // Rf_rgamma call and needs no scope.
    out.fill(gamma_rule(a));
    return out;
}

template <class T>
T chisq_fill(T out, double df) {
    // Unlike in gamma_fill, zero is accepted here, in line with chisq_rule.
    if (df >= 0.0 && std::isfinite(df))
        return kv::rngfill(std::move(out), [df] { return Rf_rgamma(df * 0.5, 2.0); });
    out.fill(R_NaN);
    return out;
}

// One rule per element, in element order, inside one scope.
template <class T, class Rule>
T per_element(const T& p, Rule rule) {
    // An invalid element puts NaN in its own place and takes no draw; the loop goes on with the
    // next element.
    T out(arma::size(p));
    kv::rngscope scope;
    for (arma::uword i = 0; i < p.n_elem; ++i) out(i) = rule(p(i));
    return out;
}

template <class T>
T beta_fill(T out, double a, double b) {
    return kv::rngfill(std::move(out), [a, b] { return Rf_rbeta(a, b); });
}

}  // namespace

double rndg_(double a) {
    kv::rngscope scope;
    return gamma_rule(a);
}
double rndg_(double a, double b) { return rndg_(a) / b; }
arma::vec rndg_(arma::vec a) { return per_element(a, gamma_rule); }
arma::mat rndg_(int r, int c, double a) { return gamma_fill(arma::mat(r, c), a); }
arma::mat rndg_(int r, int c, double a, double b) { return rndg_(r, c, a) / b; }

arma::mat rndg_(arma::mat A) {
    arma::mat out(arma::size(A));
    kv::rngscope scope;
    // The conversion to arma::vec selects the vector overload; passing a matrix would call this
    // same function again.
    for (arma::uword j = 0; j < A.n_cols; ++j) out.col(j) = rndg_(arma::vec(A.col(j)));
    return out;
}

// A shape of 0 makes the gamma draw 0, so a positive b gives infinity.
double rndig_(double a, double b) { return b / rndg_(a); }
arma::vec rndig_(int n, double a, double b) { return b / gamma_fill(arma::vec(n), a); }
arma::mat rndig_(int r, int c, double a, double b) { return b / rndg_(r, c, a); }

double rndc_(double df) {
    kv::rngscope scope;
    return chisq_rule(df);
}
arma::vec rndc_(int n, double df) { return chisq_fill(arma::vec(n), df); }
arma::mat rndc_(int r, int c, double df) { return chisq_fill(arma::mat(r, c), df); }
arma::vec rndc_(arma::vec df) { return per_element(df, chisq_rule); }

arma::mat rndc_(arma::mat D) {
    arma::mat out(arma::size(D));
    kv::rngscope scope;
    for (arma::uword j = 0; j < D.n_cols; ++j) out.col(j) = rndc_(arma::vec(D.col(j)));
    return out;
}

double rchisqs(double df) { return rndc_(df); }
arma::vec rchisqa(int n, double df) { return rndc_(n, df); }

double rndb_(double a, double b) {
    kv::rngscope scope;
    return Rf_rbeta(a, b);
}
// The cast picks the overload with a double b; without it the call would recurse.
double rndb_(double a, int b) { return rndb_(a, static_cast<double>(b)); }
arma::vec rndb_(int n, double a, double b) { return beta_fill(arma::vec(n), a, b); }
arma::vec rndb_(int n, double a, int b) { return rndb_(n, a, static_cast<double>(b)); }
arma::mat rndb_(int r, int c, double a, double b) { return beta_fill(arma::mat(r, c), a, b); }
