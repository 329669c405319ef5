// Time per sweep of the parametric regression samplers, and the sweeps that
// form again what the samplers form once (X'X for the Gaussian sampler, the
// factor of the fixed probit precision), with the largest difference of the
// draws after the same seed; linked against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "param/param.h"
#include "updates/updates.h"

namespace {

// Seconds per sweep of run() after set.seed(seed), inside one random-number
// scope as a registered routine would hold it.
template <class Run>
double per_sweep(int seed, double sweeps, Run run) {
    Rcpp::Function setseed = Rcpp::Environment::base_env()["set.seed"];
    setseed(seed);
    kv::rngscope scope;
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return seconds_since(t0) / sweeps;
}

// The Gaussian sweep forming X'X and X'y from the data each time.
arma::mat gauss_uncached(const arma::vec& y, const arma::mat& X, const arma::mat& B0inv,
                         const arma::vec& B0invb0, double nu0, double d0, double s2, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    arma::mat betad(k, m);
    arma::vec b1, e;
    arma::mat B1, B1inv;
    double nu1, d1, lnord;
    for (int i = 0; i < m; ++i) {
        const arma::vec beta = betareggen1_(X.t() * y, n, X.t() * X, k, s2, B0invb0, B0inv,
                                            arma::vec(), 0, b1, B1, B1inv, lnord);
        kv::residual(y, X, beta, e);
        s2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        betad.col(i) = beta;
    }
    return betad;
}

// The probit sweep through betareggen1_, inverting and factoring every time.
arma::mat probit_uncached(const arma::vec& y, const arma::mat& X, const arma::mat& B0inv,
                          const arma::vec& B0invb0, int m) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    const arma::mat XX = X.t() * X;
    const arma::vec ones(n, arma::fill::ones);
    arma::vec beta = arma::solve(X, y), b1;
    arma::mat betad(k, m), B1, B1inv;
    double lnord;
    for (int i = 0; i < m; ++i) {
        const arma::vec z = zgenbinprobit_(y, n, X * beta, ones);
        beta = betareggen1_(X.t() * z, n, XX, k, 1.0, B0invb0, B0inv, arma::vec(), 0, b1, B1,
                            B1inv, lnord);
        betad.col(i) = beta;
    }
    return betad;
}

double maxreldiff(const arma::mat& a, const arma::mat& b) {
    return arma::abs(a - b).max() / std::max(1.0, arma::abs(b).max());
}

}  // namespace

// Seconds per sweep (main and reduced sweeps counted) with nburn = 0 and m
// kept sweeps on y = X beta + noise (X: intercept and k - 1 normal columns).
// [[Rcpp::export]]
Rcpp::NumericVector sweeptimes(int n, int k, int m) {
    const quietstdout quiet;
    arma::mat X;
    arma::vec y;
    per_sweep(1, 1, [&] {
        X = arma::join_rows(arma::ones(n), rndn_(n, k - 1));
        y = X * arma::linspace(1.0, -1.0, k) + rndn_(n);
    });
    const arma::vec yb = arma::conv_to<arma::vec>::from(y > arma::median(y));
    const arma::vec b0(k, arma::fill::zeros);
    const arma::mat B0 = 10.0 * arma::eye(k, k), B0inv = arma::inv(B0);
    const arma::vec B0invb0 = B0inv * b0, grid{4, 30}, prior{0.5, 0.5};
    double nu0, s2;
    const double d0 = paramig_(1.0, 1.0, nu0);
    kv::lsstart(y, X, s2);
    arma::field<arma::Col<unsigned int>> two(2, 1);
    two(0).set_size(n / 2);
    two(1).set_size(n - n / 2);

    // each cached chain against the same chain forming the fixed pieces anew
    vekreg g, p;
    arma::mat u, v;
    const double gauss =
        per_sweep(5, m + 1.0, [&] { g = gaussreg_(y, X, b0, B0, 1.0, 1.0, 0, m); });
    const double gaussu =
        per_sweep(5, m, [&] { u = gauss_uncached(y, X, B0inv, B0invb0, nu0, d0, s2, m); });
    const double probit = per_sweep(6, m, [&] { p = binprobit_(yb, X, b0, B0, 0, m); });
    const double probitu = per_sweep(6, m, [&] { v = probit_uncached(yb, X, B0inv, B0invb0, m); });
    const double gdiff = maxreldiff(g.beta, u), pdiff = maxreldiff(p.beta, v);

    const double t =
        per_sweep(7, 2.0 * m, [&] { tregnufixed_(y, X, b0, B0, 1.0, 1.0, 5.0, 0, 0, m); });
    const double tg =
        per_sweep(8, 3.0 * m, [&] { treg_(y, X, b0, B0, 1.0, 1.0, grid, prior, 0, m); });
    const double tl = per_sweep(9, m, [&] { bintprobitnufixed_(yb, X, b0, B0, 5.0, 0, m); });
    const double tlg =
        per_sweep(10, 2.0 * m, [&] { bintprobit_(yb, X, b0, B0, grid, prior, 0, m); });
    const double gh =
        per_sweep(11, m + 1.0, [&] { gaussregh_(y, X, two, b0, B0, 1.0, 1.0, 0, m); });

    return Rcpp::NumericVector::create(
        Rcpp::_["n"] = n, Rcpp::_["k"] = k, Rcpp::_["gauss"] = gauss,
        Rcpp::_["gauss_XXeach"] = gaussu, Rcpp::_["gauss_diff"] = gdiff,
        Rcpp::_["probit"] = probit, Rcpp::_["probit_factoreach"] = probitu,
        Rcpp::_["probit_diff"] = pdiff, Rcpp::_["groupvar"] = gh, Rcpp::_["t"] = t,
        Rcpp::_["tgrid"] = tg, Rcpp::_["tlink"] = tl, Rcpp::_["tlinkgrid"] = tlg);
}
