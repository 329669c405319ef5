// Time per sweep of the Gaussian and Student-t additive-model samplers, for
// a benchmark script; linked against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include <chrono>
#include <iostream>
#include <sstream>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "semipar/semipar.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Seconds per sweep (burn-in, kept and reduced sweeps all counted) of each
// sampler with n0 = 0 and m kept sweeps, and of one product B'B for scale.
// [[Rcpp::export]]
Rcpp::NumericVector sweeptimes(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots,
                               arma::vec pmean, int m) {
    const vekreg S = makebasisdatOU_(X, Z, nknots, arma::Col<int>(nknots.n_elem, arma::fill::zeros),
                                     pmean);
    const arma::uword J = S.bsizes.n_elem;
    const arma::vec lm(J, arma::fill::ones), lsd(J, arma::fill::ones), c(J, arma::fill::ones);
    std::ostringstream sink;
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    rngscope scope;

    auto t0 = std::chrono::steady_clock::now();
    gaussregnclamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                    S.bsizes, 0.5, 1.0, lm, lsd, c, 0, m);
    const double gauss = seconds_since(t0) / (2.0 * m + 1.0);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                     S.bsizes, 0.5, 1.0, lm, lsd, c, 5.0, 0, m);
    const double t = seconds_since(t0) / (3.0 * m);

    t0 = std::chrono::steady_clock::now();
    const int reps = 5;
    arma::mat BtB;
    for (int i = 0; i < reps; ++i) BtB = S.B.t() * S.B;
    const double btb = seconds_since(t0) / reps;

    std::cout.rdbuf(old);
    return Rcpp::NumericVector::create(Rcpp::_["k"] = static_cast<double>(S.B.n_cols),
                                       Rcpp::_["gauss"] = gauss, Rcpp::_["t"] = t,
                                       Rcpp::_["BtB"] = btb);
}
