// The library's calls timed against peer packages by bench/peers.R: the
// registered routines and the exported samplers, each with its progress
// text discarded, inside one random-number scope; linked against the
// installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "entry/entry.h"
#include "entry/routines.h"
#include "param/param.h"

// The continuous routine as R's .Call reaches it (the registered entry
// point, with its one random-number scope around the whole call), its 17
// arguments as a list and its progress text discarded.
SEXP est0call(const Rcpp::List& a) {
    return _kelvorantis_kelvorantisest0(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                        a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16]);
}

// Seconds of one continuous-routine call.
// [[Rcpp::export]]
double est0seconds(Rcpp::List a) {
    quietstdout quiet;
    const auto t0 = std::chrono::steady_clock::now();
    SEXP r = est0call(a);
    const double s = seconds_since(t0);
    if (TYPEOF(r) != VECSXP) Rcpp::stop("the routine failed");
    return s;
}

// The continuous routine's result.
// [[Rcpp::export]]
SEXP est0quiet(Rcpp::List a) {
    quietstdout quiet;
    return est0call(a);
}

// Seconds of gaussreg_ (B0 the prior covariance) and of poissreg_ (offset 0,
// t proposal with nu degrees of freedom, no progress blocks).
// [[Rcpp::export]]
double gaussregseconds(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                       const arma::mat& B0, double s2mean, double s2sd, int n0, int m) {
    quietstdout quiet;
    kv::rngscope scope;
    const auto t0 = std::chrono::steady_clock::now();
    const vekreg r = gaussreg_(y, X, b0, B0, s2mean, s2sd, n0, m);
    return seconds_since(t0);
}

// [[Rcpp::export]]
double poissregseconds(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                       const arma::mat& B0, double nu, int n0, int m) {
    quietstdout quiet;
    kv::rngscope scope;
    const arma::vec o(y.n_elem, arma::fill::zeros);
    const auto t0 = std::chrono::steady_clock::now();
    const vekreg r = poissreg_(y, X, o, b0, B0, nu, 0.0, n0, m);
    return seconds_since(t0);
}
