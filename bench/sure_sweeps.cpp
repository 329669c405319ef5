// Time per sweep of the seemingly-unrelated-regression sampler and, for
// scale, of one coefficient update summed over the observation blocks, for a
// benchmark script; linked against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "param/param.h"
#include "toolkit/toolkit.h"

// Seconds per sweep of gausssure_ with burn = 0 and m kept sweeps, and
// seconds of one betasureupdate_ call (sum of X_i' W X_i over observations).
// [[Rcpp::export]]
Rcpp::NumericVector suretimes(arma::mat Y, arma::mat X, arma::Col<int> k, int m) {
    const int d = static_cast<int>(Y.n_cols), K = static_cast<int>(arma::accu(k));
    const arma::vec b0(K, arma::fill::zeros);
    const arma::mat B0 = 100.0 * arma::eye(K, K), Om0 = arma::eye(d, d);
    kv::rngscope scope;
    const quietstdout quiet;

    auto t0 = std::chrono::steady_clock::now();
    gausssure_(Y, X, k, b0, B0, d + 5.0, Om0, 0, m);
    const double sweep = seconds_since(t0) / m;

    const arma::vec y = vecr_(Y);
    const arma::mat Xs = suremat_(X, k);
    arma::vec b1;
    arma::mat B1;
    const int reps = 5;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r)
        betasureupdate_(y, static_cast<int>(Y.n_rows), Xs, K, Om0, d, arma::mat(b0), B0, b1, B1);
    const double update = seconds_since(t0) / reps;
    return Rcpp::NumericVector::create(Rcpp::_["K"] = K, Rcpp::_["sweep"] = sweep,
                                       Rcpp::_["blockupdate"] = update);
}
