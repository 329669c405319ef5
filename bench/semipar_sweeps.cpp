// Time per sweep of the Gaussian and Student-t additive-model samplers (the
// Gibbs samplers, their two-regime forms split at n / 2, the own-basis and
// two-function forms, the Metropolis-Hastings log-scale form), the
// conjugate-prior Gaussian sampler and the probit and t-link probit samplers
// (on y > median(y)), for a benchmark script; linked against the installed
// library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "semipar/semipar.h"
#include "updates/updates.h"

// Seconds per sweep (burn-in, kept and reduced sweeps all counted) of each
// sampler with n0 = 0 and m kept sweeps, and of one product B'B and one
// weighted cross-product in its workspace for scale. The two-function
// sampler smooths the first two blocks.
// [[Rcpp::export]]
Rcpp::NumericVector sweeptimes(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots,
                               arma::vec pmean, int m) {
    const benchbasis b(X, Z, nknots, pmean);
    const vekreg& S = b.S;
    const arma::vec &lm = b.ones, &lsd = b.ones, &c = b.ones;
    kv::rngscope scope;
    const quietstdout quiet;

    auto t0 = std::chrono::steady_clock::now();
    gaussregnclamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                    S.bsizes, 0.5, 1.0, lm, lsd, c, 0, m);
    const double gauss = seconds_since(t0) / (2.0 * m + 1.0);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                     S.bsizes, 0.5, 1.0, lm, lsd, c, 5.0, 0, m);
    const double t = seconds_since(t0) / (3.0 * m);

    const int tau = static_cast<int>(y.n_elem / 2);
    t0 = std::chrono::steady_clock::now();
    gaussregnclamk1_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                     S.bsizes, 0.5, 1.0, tau, lm, lsd, c, 0, m);
    const double gauss2 = seconds_since(t0) / (2.0 * m + 1.0);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlamk1_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                      S.bsizes, 0.5, 1.0, tau, lm, lsd, c, 5.0, 0, m);
    const double t2 = seconds_since(t0) / (3.0 * m);

    t0 = std::chrono::steady_clock::now();
    gaussregclamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                   S.bsizes, 0.5, 1.0, lm, lsd, c, 0, m);
    const double conj = seconds_since(t0) / (m + 1.0);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlamk0_(y, X, Z, nknots, arma::Col<int>(nknots.n_elem, arma::fill::zeros), pmean,
                      0.5, 1.0, lm, lsd, c, 5.0, 0, m);
    const double town = seconds_since(t0) / (3.0 * m);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlam2_(y, S.B, S.beta0r_, S.A0inv_, S.A0f, S.A0invf, 0.5, 1.0, lm, lsd, c, 5.0, 0,
                     m);
    const double t2f = seconds_since(t0) / (3.0 * m);

    t0 = std::chrono::steady_clock::now();
    tregnufixedlamkMH_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                       S.bsizes, 0.5, 1.0, lm, lsd, c, 5.0, 0, m);
    const double tmh = seconds_since(t0) / (3.0 * m);

    const arma::vec yb = arma::conv_to<arma::vec>::from(y > arma::median(y));
    t0 = std::chrono::steady_clock::now();
    binprobnufixedlamk_(yb, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                        S.bsizes, lm, lsd, c, 0, m);
    const double probit = seconds_since(t0) / (2.0 * m);

    t0 = std::chrono::steady_clock::now();
    tbinprobnufixedlamk_(yb, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                         S.bsizes, lm, lsd, c, 5.0, 0, m);
    const double tlink = seconds_since(t0) / (2.0 * m);

    t0 = std::chrono::steady_clock::now();
    const int reps = 5;
    arma::mat BtB;
    for (int i = 0; i < reps; ++i) BtB = S.B.t() * S.B;
    const double btb = seconds_since(t0) / reps;

    const arma::uword k = S.B.n_cols;
    arma::mat Wk(S.B.n_rows, k + 1), XX;
    arma::vec Xy;
    const arma::vec w = arma::randu(S.B.n_rows);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) kv::weightedcross(S.B, y, w, Wk, XX, Xy);
    const double wcross = seconds_since(t0) / reps;

    return Rcpp::NumericVector::create(Rcpp::_["k"] = static_cast<double>(S.B.n_cols),
                                       Rcpp::_["gauss"] = gauss, Rcpp::_["t"] = t,
                                       Rcpp::_["gauss2"] = gauss2, Rcpp::_["t2"] = t2,
                                       Rcpp::_["conj"] = conj,
                                       Rcpp::_["town"] = town, Rcpp::_["t2f"] = t2f,
                                       Rcpp::_["tmh"] = tmh, Rcpp::_["probit"] = probit,
                                       Rcpp::_["tlink"] = tlink, Rcpp::_["BtB"] = btb,
                                       Rcpp::_["wcross"] = wcross);
}
