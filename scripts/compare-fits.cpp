// The exported samplers called from C++ on fixed data, for scripts/compare-fits:
// one R function per sampler, each returning every member of the record the
// sampler wrote (empty members and unset doubles left out). Compiled against
// a source tree's src/ and linked to that tree's installed library.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

#include <cmath>
#include <string>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "param/param.h"
#include "semipar/semipar.h"
#include "toolkit/toolkit.h"

// The library's helpers (rngscope among them) live in namespace kv in newer
// trees and are global in older ones; this file compiles against both.
namespace kv {}
using namespace kv;

namespace {

void add(Rcpp::List& out, const std::string& name, const arma::mat& x) {
    if (!x.is_empty()) out[name] = Rcpp::wrap(x);
}
void add(Rcpp::List& out, const std::string& name, const arma::vec& x) {
    if (!x.is_empty()) out[name] = Rcpp::NumericVector(x.begin(), x.end());
}
void add(Rcpp::List& out, const std::string& name, double x) {
    if (!std::isnan(x)) out[name] = x;
}
void add(Rcpp::List& out, const std::string& name, const arma::Col<int>& x) {
    if (!x.is_empty()) out[name] = Rcpp::IntegerVector(x.begin(), x.end());
}
template <class T>
void add(Rcpp::List& out, const std::string& name, const arma::field<T>& f) {
    for (arma::uword i = 0; i < f.n_elem; ++i) add(out, name + "." + std::to_string(i), f(i));
}

#define KV_ADD(m) add(out, #m, r.m)

Rcpp::List members(const vekreg& r) {
    Rcpp::List out;
    KV_ADD(beta); KV_ADD(mat1); KV_ADD(s2); KV_ADD(s2t); KV_ADD(psi); KV_ADD(tau2);
    KV_ADD(nu); KV_ADD(nuprob); KV_ADD(alpha); KV_ADD(lam); KV_ADD(Borig); KV_ADD(B1inv);
    KV_ADD(B1); KV_ADD(B1cov); KV_ADD(B0invbar); KV_ADD(mat15); KV_ADD(A0_); KV_ADD(A0inv_);
    KV_ADD(B);
    KV_ADD(loglik); KV_ADD(priorbeta); KV_ADD(dbl2); KV_ADD(priors2); KV_ADD(prioralph);
    KV_ADD(pdfb); KV_ADD(dbl6); KV_ADD(pdfs2); KV_ADD(priortau2); KV_ADD(pdftau2);
    KV_ADD(dbl10); KV_ADD(dbl11); KV_ADD(logmarg); KV_ADD(nse); KV_ADD(dbl14); KV_ADD(dbl15);
    KV_ADD(priorlamst1); KV_ADD(priorlamst2); KV_ADD(dbl18); KV_ADD(pdflamst);
    KV_ADD(priorlamst); KV_ADD(dbl21); KV_ADD(pdfpsi); KV_ADD(nu1); KV_ADD(d1); KV_ADD(s2bar);
    KV_ADD(s2sd); KV_ADD(nu0); KV_ADD(d0); KV_ADD(s2draw); KV_ADD(pdfbstar); KV_ADD(pdfs2star);
    KV_ADD(lambar1); KV_ADD(lambar2); KV_ADD(priorpsi); KV_ADD(dbl35); KV_ADD(priors2t);
    KV_ADD(pdfs2t);
    KV_ADD(b1); KV_ADD(betadraw); KV_ADD(beta0r_); KV_ADD(lamstnu0); KV_ADD(lamstd0);
    KV_ADD(lambar); KV_ADD(grad); KV_ADD(betamode);
    KV_ADD(Bf); KV_ADD(A0f); KV_ADD(A0invf); KV_ADD(L0pf_); KV_ADD(fmat4); KV_ADD(fmat5);
    KV_ADD(fmat6); KV_ADD(beta0f); KV_ADD(Kf); KV_ADD(bsizes); KV_ADD(mat19); KV_ADD(mat20);
    KV_ADD(mat21);
    return out;
}

// The samplers' sweeps run inside one random-number scope, as a registered
// routine holds it.
template <class Run>
Rcpp::List fit(Run run) {
    rngscope scope;
    return members(run());
}

}  // namespace

// The parametric samplers on (y, X): Gaussian, Student-t, probit (yb a 0/1
// response), Poisson (counts, offset o) and skew-normal.
// [[Rcpp::export]]
Rcpp::List paramfit(std::string which, arma::vec y, arma::mat X, arma::vec b0, arma::mat B0,
                    int n0, int m) {
    const int n = static_cast<int>(y.n_elem);
    if (which == "gaussreg_") return fit([&] { return gaussreg_(y, X, b0, B0, 0.5, 1.0, n0, m); });
    if (which == "gaussreg1_")
        return fit([&] { return gaussreg1_(y, X, b0, B0, 4.0, 2.0, n0, m); });
    if (which == "gaussregh_") {
        arma::field<arma::Col<unsigned int>> g(2);
        g(0).set_size(n / 2);
        g(1).set_size(n - n / 2);
        return fit([&] { return gaussregh_(y, X, g, b0, B0, 0.5, 1.0, n0, m); });
    }
    if (which == "tregnufixed_")
        return fit([&] { return tregnufixed_(y, X, b0, B0, 0.5, 1.0, 5.0, 0, n0, m); });
    if (which == "treg_") {
        const arma::vec grid = {3, 5, 10, 30}, prior = {0.25, 0.25, 0.25, 0.25};
        return fit([&] { return treg_(y, X, b0, B0, 0.5, 1.0, grid, prior, n0, m); });
    }
    if (which == "gaussregsn_")
        return fit([&] { return gaussregsn_(y, X, b0, B0, 0.5, 1.0, n0, m); });
    if (which == "gaussregsn0_")
        return fit([&] { return gaussregsn0_(y, X, b0, B0, 0.5, 1.0, n0, m); });
    if (which == "gaussregsn00_")
        return fit([&] { return gaussregsn00_(y, X, b0, B0, 0.5, 1.0, n0, m); });
    if (which == "binprobit_") return fit([&] { return binprobit_(y, X, b0, B0, n0, m); });
    if (which == "bintprobitnufixed_")
        return fit([&] { return bintprobitnufixed_(y, X, b0, B0, 5.0, n0, m); });
    if (which == "bintprobit_") {
        const arma::vec grid = {3, 5, 10, 30}, prior = {0.25, 0.25, 0.25, 0.25};
        return fit([&] { return bintprobit_(y, X, b0, B0, grid, prior, n0, m); });
    }
    if (which == "poissreg_") {
        const arma::vec o(n, arma::fill::zeros);
        return fit([&] { return poissreg_(y, X, o, b0, B0, 6.0, 0.0, n0, m); });
    }
    Rcpp::stop("no parametric sampler " + which);
}

// The additive-model samplers on y with the linear design X and the smooth
// covariates Z (knot counts nknots, grid knots); yb-type samplers take y as
// their 0/1 response.
// [[Rcpp::export]]
Rcpp::List additivefit(std::string which, arma::vec y, arma::mat X, arma::mat Z,
                       arma::Col<int> nknots, int n0, int m) {
    const arma::Col<int> kt(nknots.n_elem, arma::fill::zeros);
    const int tau = static_cast<int>(y.n_elem / 2);
    if (which == "gaussregclam2_" || which == "tregnufixedlam2_") {
        // two smooth functions, no linear block
        const vekreg S = makebasisdatOU_(Z.cols(0, 1), nknots.rows(0, 1), kt.rows(0, 1),
                                         arma::vec(4, arma::fill::zeros));
        const arma::vec lm = {1, 2}, lsd = {2, 1}, c = {1, 0.5};
        if (which == "gaussregclam2_")
            return fit([&] {
                return gaussregclam2_(y, S.B, S.beta0r_, S.A0inv_, S.A0f, S.A0invf, 0.5, 1.0, lm,
                                      lsd, c, n0, m);
            });
        return fit([&] {
            return tregnufixedlam2_(y, S.B, S.beta0r_, S.A0inv_, S.A0f, S.A0invf, 0.5, 1.0, lm,
                                    lsd, c, 5.0, n0, m);
        });
    }
    arma::vec pmean(X.n_cols + 2 * Z.n_cols, arma::fill::zeros);
    const vekreg S = makebasisdatOU_(X, Z, nknots, kt, pmean);
    const arma::uword J = S.bsizes.n_elem;
    const arma::vec lm = arma::linspace(1, J, J), lsd(J, arma::fill::ones),
                    c = arma::linspace(0.5, 2, J);
#define KV_BASIS y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f, S.L0pf_, S.bsizes
    if (which == "gaussregnclamk_")
        return fit([&] { return gaussregnclamk_(KV_BASIS, 0.5, 1.0, lm, lsd, c, n0, m); });
    if (which == "gaussregclamk_")
        return fit([&] { return gaussregclamk_(KV_BASIS, 0.5, 1.0, lm, lsd, c, n0, m); });
    if (which == "gaussregnclamk1_")
        return fit([&] { return gaussregnclamk1_(KV_BASIS, 0.5, 1.0, tau, lm, lsd, c, n0, m); });
    if (which == "tregnufixedlamk_")
        return fit([&] { return tregnufixedlamk_(KV_BASIS, 0.5, 1.0, lm, lsd, c, 5.0, n0, m); });
    if (which == "tregnufixedlamk1_")
        return fit(
            [&] { return tregnufixedlamk1_(KV_BASIS, 0.5, 1.0, tau, lm, lsd, c, 5.0, n0, m); });
    if (which == "tregnufixedlamkMH_")
        return fit(
            [&] { return tregnufixedlamkMH_(KV_BASIS, 0.5, 1.0, lm, lsd, c, 5.0, n0, m); });
    if (which == "tregnufixedlamk0_")
        return fit([&] {
            return tregnufixedlamk0_(y, X, Z, nknots, kt, pmean, 0.5, 1.0, lm, lsd, c, 5.0, n0, m);
        });
    if (which == "dpmregnufixedlamk_")
        return fit([&] {
            return dpmregnufixedlamk_(KV_BASIS, 0.5, 1.0, lm, lsd, c, 1.0, 1.0, 5.0, n0, m);
        });
    if (which == "dpmregnufixedlamk1_")
        return fit([&] {
            return dpmregnufixedlamk1_(KV_BASIS, 0.5, 1.0, tau, lm, lsd, c, 1.0, 1.0, 5.0, n0, m);
        });
    if (which == "dpmmuis2ireglamk_")
        return fit([&] {
            return dpmmuis2ireglamk_(KV_BASIS, 1.0, 0.5, 1.0, lm, lsd, c, 1.0, 1.0, n0, m);
        });
    if (which == "binprobnufixedlamk_")
        return fit([&] { return binprobnufixedlamk_(KV_BASIS, lm, lsd, c, n0, m); });
    if (which == "tbinprobnufixedlamk_")
        return fit([&] { return tbinprobnufixedlamk_(KV_BASIS, lm, lsd, c, 5.0, n0, m); });
#undef KV_BASIS
    if (which == "bayesadddpmreg_" || which == "bayesadddpmmuis2ireg_") {
        const arma::mat D = makebasisdatorig_(X, Z, nknots, kt);
        const arma::vec b0(D.n_cols, arma::fill::zeros);
        const arma::mat B0 = 100.0 * arma::eye(D.n_cols, D.n_cols);
        if (which == "bayesadddpmreg_")
            return fit([&] {
                return bayesadddpmreg_(y, X, Z, nknots, kt, 5.0, b0, B0, 0.5, 1.0, 1.0, 1.0, n0,
                                       m);
            });
        return fit([&] {
            return bayesadddpmmuis2ireg_(y, X, Z, nknots, kt, 0.0, b0, B0, 1.0, 0.5, 1.0, 1.0,
                                         1.0, n0, m);
        });
    }
    Rcpp::stop("no additive sampler " + which);
}

// The seemingly-unrelated-regression samplers on Y (n x d) and the
// equations' regressors X (k(j) columns each): gausssure_, and gausssure1_
// on the same data stacked.
// [[Rcpp::export]]
Rcpp::List surefit(std::string which, arma::mat Y, arma::mat X, arma::Col<int> k, int burn,
                   int m) {
    const arma::uword K = static_cast<arma::uword>(arma::accu(k)), d = Y.n_cols;
    const arma::vec b0(K, arma::fill::zeros);
    const arma::mat B0 = 100.0 * arma::eye(K, K), Om0 = arma::eye(d, d);
    const double nu0 = static_cast<double>(d) + 4.0;
    rngscope scope;
    veksure r;
    if (which == "gausssure_")
        r = gausssure_(Y, X, k, b0, B0, nu0, Om0, burn, m);
    else if (which == "gausssure1_")
        r = gausssure1_(vecr_(Y), static_cast<int>(Y.n_rows), suremat_(X, k), static_cast<int>(K),
                        b0, B0, nu0, Om0, burn, m);
    else
        Rcpp::stop("no SUR sampler " + which);
    Rcpp::List out;
    KV_ADD(betam); KV_ADD(omegam); KV_ADD(R0);
    KV_ADD(loglik); KV_ADD(priorbeta); KV_ADD(priorom); KV_ADD(pdfb); KV_ADD(pdfom);
    KV_ADD(logmarg); KV_ADD(nse);
    return out;
}

// A Gibbs run of the panel model with random effects from its two updates,
// at fixed s2 and random-effects precision D: beta from
// betapanelupdate_ and rndmvn1_, then the random effects by bipanelgen_;
// the draws of beta, of the effects and the fitted W_i b_i of the last sweep.
// [[Rcpp::export]]
Rcpp::List panelfit(arma::vec y, arma::mat X, arma::mat W, arma::Col<int> T, double s2,
                    arma::mat D, int m) {
    const int n = static_cast<int>(T.n_elem), k = static_cast<int>(X.n_cols),
              q = static_cast<int>(W.n_cols);
    const arma::mat B0inv = 0.01 * arma::eye(X.n_cols, X.n_cols);
    const arma::mat B0invb0(X.n_cols, 1, arma::fill::zeros);
    arma::mat betad(X.n_cols, static_cast<arma::uword>(m)), B, unused;
    arma::cube Bd(W.n_cols, T.n_elem, static_cast<arma::uword>(m));
    arma::vec Wb(y.n_elem, arma::fill::zeros), b1;
    rngscope scope;
    for (int t = 0; t < m; ++t) {
        const arma::mat B1inv =
            betapanelupdate_(y - Wb, n, X, k, W, q, T, s2, D, B0invb0, B0inv, b1, unused);
        const arma::vec beta = rndmvn1_(b1, B1inv);
        B = bipanelgen_(y, n, X, k, W, q, T, beta, s2, D, Wb);
        betad.col(static_cast<arma::uword>(t)) = beta;
        Bd.slice(static_cast<arma::uword>(t)) = B;
    }
    return Rcpp::List::create(Rcpp::_["beta"] = betad, Rcpp::_["b"] = Rcpp::wrap(Bd),
                              Rcpp::_["Wb"] = Rcpp::NumericVector(Wb.begin(), Wb.end()));
}
