// Timings of the Dirichlet-process mixture pieces for a benchmark script;
// linked against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "semipar/semipar.h"
#include "updates/updates.h"

// Seconds per cluster sweep (Polya-urn pass and cluster parameters) of the
// location-and-scale mixture at fixed alpha over `reps` sweeps after 20
// unrecorded ones, and the mean number of clusters seen by a pass.
// [[Rcpp::export]]
Rcpp::NumericVector urntimes(arma::vec y, arma::vec m, double alpha, int reps) {
    const double tau = 1.0, nu0 = 6.0, d0 = 4.0;
    kv::rngscope scope;
    arma::mat theta(y.n_elem, 2);
    theta.col(0).zeros();
    theta.col(1).ones();
    arma::vec counts, sd, w;
    arma::Col<int> labels;
    double K = 0.0, secs = 0.0;
    for (int t = -20; t < reps; ++t) {
        const auto t0 = std::chrono::steady_clock::now();
        const arma::vec e = sregdpmuis2igen_(y, m, theta, tau, nu0, d0, alpha, counts, labels);
        regdpmuis2ilamgen_(e, labels, counts, tau, nu0, d0, theta, sd, w);
        if (t >= 0) {
            secs += seconds_since(t0);
            K += counts.n_elem;
        }
    }
    return Rcpp::NumericVector::create(Rcpp::_["sweep"] = secs / reps, Rcpp::_["K"] = K / reps);
}

// Seconds of the sequential likelihood estimate over R orderings.
// [[Rcpp::export]]
double liktime(arma::vec y, arma::vec m, double alpha, int R) {
    kv::rngscope scope;
    const auto t0 = std::chrono::steady_clock::now();
    likdp3muis2i_(y, m, alpha, 1.0, 6.0, 4.0, R);
    return seconds_since(t0);
}

// Seconds of a whole run of the sampler with n0 burn-in and m kept sweeps.
// [[Rcpp::export]]
double samplertime(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots, arma::vec pmean,
                   int n0, int m) {
    const benchbasis b(X, Z, nknots, pmean);
    const vekreg& S = b.S;
    kv::rngscope scope;
    const quietstdout quiet;
    const auto t0 = std::chrono::steady_clock::now();
    dpmmuis2ireglamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                      S.bsizes, 1.0, 0.5, 1.0, b.ones, b.ones, b.ones, 1.0, 1.0, n0, m);
    return seconds_since(t0);
}

// Seconds of the scale mixture's sequential likelihood estimate (nu = 5)
// over R orderings.
// [[Rcpp::export]]
double scaleliktime(arma::vec y, arma::vec m, double alpha, int R) {
    kv::rngscope scope;
    const auto t0 = std::chrono::steady_clock::now();
    likdp3_(y, m, 1.0, alpha, 5.0, R);
    return seconds_since(t0);
}

// Seconds of a whole run of the scale-mixture sampler (nu = 5); tau > 0
// splits the sample into two regimes there.
// [[Rcpp::export]]
double scalesamplertime(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots,
                        arma::vec pmean, int tau, int n0, int m) {
    const benchbasis b(X, Z, nknots, pmean);
    const vekreg& S = b.S;
    kv::rngscope scope;
    const quietstdout quiet;
    const auto t0 = std::chrono::steady_clock::now();
    if (tau > 0)
        dpmregnufixedlamk1_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                            S.L0pf_, S.bsizes, 0.5, 1.0, tau, b.ones, b.ones, b.ones, 1.0, 1.0,
                            5.0, n0, m);
    else
        dpmregnufixedlamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                           S.L0pf_, S.bsizes, 0.5, 1.0, b.ones, b.ones, b.ones, 1.0, 1.0, 5.0,
                           n0, m);
    return seconds_since(t0);
}

// A whole run of the sampler on its own design [X, spline bases of Z]
// under beta ~ N(0, 100 I), kappa = 1, s2 ~ IG(3, 2) and alpha ~ Gamma(1, 1):
// location-and-scale mixture errors when nu = 0, else the scale mixture with
// nu degrees of freedom. Returns its seconds and then those of its closing
// likelihood estimate alone, run again at the run's own posterior means.
// [[Rcpp::export]]
Rcpp::NumericVector ownsamplertime(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots,
                                   arma::Col<int> knottype, double nu, int n0, int m) {
    const arma::uword k = makebasisdatorig_(X, Z, nknots, knottype).n_cols;
    const arma::vec b0(k, arma::fill::zeros);
    const arma::mat B0 = 100.0 * arma::eye(k, k);
    kv::rngscope scope;
    const quietstdout quiet;
    auto t0 = std::chrono::steady_clock::now();
    const vekreg r =
        nu > 0.0 ? bayesadddpmreg_(y, X, Z, nknots, knottype, nu, b0, B0, 1.0, 1.0, 1.0, 1.0, n0, m)
                 : bayesadddpmmuis2ireg_(y, X, Z, nknots, knottype, 0.0, b0, B0, 1.0, 1.0, 1.0,
                                         1.0, 1.0, n0, m);
    const double total = seconds_since(t0);
    const arma::vec xb = r.Borig * arma::mean(r.beta, 1);
    const double alphabar = arma::mean(r.alpha.row(0));
    t0 = std::chrono::steady_clock::now();
    if (nu > 0.0)
        likdp3_(y, xb, arma::mean(r.s2.row(0)), alphabar, nu, 2500);
    else
        likdp3muis2i_(y, xb, alphabar, 1.0, 6.0, 4.0, m);
    return Rcpp::NumericVector::create(Rcpp::_["total"] = total,
                                       Rcpp::_["likelihood"] = seconds_since(t0));
}
