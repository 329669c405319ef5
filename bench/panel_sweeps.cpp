// Time per call of the panel model's two updates, for a benchmark script;
// linked against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "param/param.h"

// Seconds per call of bipanelgen_ (the random-effect draws of every unit)
// and of betapanelupdate_ (the coefficient update with the effects
// integrated out), each over reps calls.
// [[Rcpp::export]]
Rcpp::NumericVector paneltimes(arma::vec y, arma::mat X, arma::mat W, arma::Col<int> T, int reps) {
    const int n = static_cast<int>(T.n_elem), k = static_cast<int>(X.n_cols),
              q = static_cast<int>(W.n_cols);
    const arma::mat D = arma::eye(W.n_cols, W.n_cols), B0inv = 0.01 * arma::eye(X.n_cols, X.n_cols);
    const arma::mat B0invb0(X.n_cols, 1, arma::fill::zeros);
    const arma::vec beta(X.n_cols, arma::fill::zeros);
    arma::vec Wb(y.n_elem, arma::fill::zeros), b1;
    arma::mat unused;
    kv::rngscope scope;
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) bipanelgen_(y, n, X, k, W, q, T, beta, 0.5, D, Wb);
    const double draws = seconds_since(t0) / reps;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r)
        betapanelupdate_(y, n, X, k, W, q, T, 0.5, D, B0invb0, B0inv, b1, unused);
    const double update = seconds_since(t0) / reps;
    return Rcpp::NumericVector::create(Rcpp::_["q"] = q, Rcpp::_["bipanelgen"] = draws,
                                       Rcpp::_["betapanelupdate"] = update);
}
