// Seconds per sweep of the Gaussian, Student-t and t-link additive-model
// samplers next to the floors of their algebra, timed in the same process:
// for the Gaussian one Cholesky factor of the k x k posterior precision and
// its three triangular solves (mean and draw), for the scale mixtures one
// weighted cross-product of [B, y] in a preallocated workspace. Linked
// against the installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include "benchtools.h"
#include "distributions/distributions.h"
#include "semipar/semipar.h"
#include "updates/updates.h"

// [[Rcpp::export]]
Rcpp::NumericVector floortimes(arma::vec y, arma::mat X, arma::mat Z, arma::Col<int> nknots,
                               int m, bool scalemix) {
    const arma::vec pmean(X.n_cols + 2 * Z.n_cols, arma::fill::zeros);
    const benchbasis b(X, Z, nknots, pmean);
    const vekreg& S = b.S;
    const arma::vec &lm = b.ones, &lsd = b.ones, &c = b.ones;
    const arma::uword n = y.n_elem, k = S.B.n_cols;
    kv::rngscope scope;
    const quietstdout quiet;

    // per sweep from runs of m and 2m kept sweeps (2m + 1 and 4m + 1 sweeps),
    // so that what a run does once (cross-products, likelihood) cancels
    auto gaussrun = [&](int mm) {
        const auto t0 = std::chrono::steady_clock::now();
        gaussregnclamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                        S.L0pf_, S.bsizes, 0.5, 1.0, lm, lsd, c, 0, mm);
        return seconds_since(t0);
    };
    const double gauss = (gaussrun(2 * m) - gaussrun(m)) / (2.0 * m);

    // the floor: factor of B'B / s2 + prior precision, two solves for the
    // mean, one for the draw
    const arma::mat P = S.B.t() * S.B / 0.1 + S.A0inv_ + arma::eye(k, k);
    const arma::vec r = S.B.t() * y / 0.1;
    arma::mat U;
    arma::vec mean, draw;
    const int reps = 2 * m;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        U = arma::chol(P);
        mean = arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), r));
        draw = mean + arma::solve(arma::trimatu(U), r);
    }
    const double chol = seconds_since(t0) / reps;

    double t = NAN, tlink = NAN, wcross = NAN;
    if (scalemix) {
        t0 = std::chrono::steady_clock::now();
        tregnufixedlamk_(y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_,
                         S.bsizes, 0.5, 1.0, lm, lsd, c, 5.0, 0, m);
        t = seconds_since(t0) / (3.0 * m);

        const arma::vec yb = arma::conv_to<arma::vec>::from(y > arma::median(y));
        t0 = std::chrono::steady_clock::now();
        tbinprobnufixedlamk_(yb, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                             S.L0pf_, S.bsizes, lm, lsd, c, 5.0, 0, m);
        tlink = seconds_since(t0) / (2.0 * m);

        arma::mat W(n, k + 1), XX;
        arma::vec Xy;
        const arma::vec w = arma::sqrt(rndc_(static_cast<int>(n), 6.0) / 5.0);
        const int wreps = 10;
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < wreps; ++i) kv::weightedcross(S.B, y, w, W, XX, Xy);
        wcross = seconds_since(t0) / wreps;
    }
    return Rcpp::NumericVector::create(
        Rcpp::_["k"] = static_cast<double>(k), Rcpp::_["gauss"] = gauss, Rcpp::_["chol"] = chol,
        Rcpp::_["t"] = t, Rcpp::_["tlink"] = tlink, Rcpp::_["wcross"] = wcross);
}
