#include "semipar/tregmh.h"

#include <cmath>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "toolkit/argchecks.h"
#include "toolkit/linalg.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace {

// Degrees of freedom of the t proposal of psi.
constexpr double dfq = 10.0;

// The proposal's location and squared scale from N Newton steps at psi0 on
// the residuals e. Where the t likelihood has no curvature in psi (every
// residual 0) the Newton steps stop with an infinite scale; the posterior
// kernel's curvature is then the prior's, and its variance V0 is used.
double proposal(double psi0, const arma::vec& e, double nu, int N, double V0, double& v) {
    const double mode = newtonraphsontpsi_(psi0, e, nu, N, v);
    if (std::isinf(v)) v = V0;
    return mode;
}

}  // namespace

vekreg tregnufixedlamkMH_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                          const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                          const arma::field<arma::mat>&, const arma::mat&,
                          const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                          const arma::Col<int>& bsizes, double s2mean, double s2sd,
                          const arma::vec& lamstmean, const arma::vec& lamstsd,
                          const arma::vec& cvec, double nu, int n0, int m) {
    kv::checknsesweeps("tregnufixedlamkMH_", n0, m);
    kv::checkdfpositive("tregnufixedlamkMH_", nu);
    kv::checkadditive("tregnufixedlamkMH_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 13);
    kv::checkvarprior({"tregnufixedlamkMH_", "s2mean", "s2sd", 11}, s2mean, s2sd);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    double psivar;
    const double psimean = psiprior_(s2mean, s2sd, psivar);  // its 10000 draws come first
    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros), psid(1, m, arma::fill::zeros);

    double s2ols;
    arma::vec se;
    arma::vec beta = ols_(y, B, s2ols, se);
    double psi = 0.0, tau2 = 1.0;

    const arma::vec none;
    arma::mat B0inv;
    arma::vec B0invb0;
    // the t step's workspace; its residual, one product per sweep, serves
    // the Newton steps, the psi step and the weights
    kv::tmixture M(n, k);
    const arma::vec& e = M.e;
    double v, lnord, num;
    int acc;

    for (int i = -n0; i < m; ++i) {
        M.residual(y, B, beta);
        const double mode = proposal(psi, e, nu, 4, psivar, v);
        psi = psigenmh_(e, psi, nu, psimean, psivar, dfq, mode, v, 1.0 / v, 0.0, 0, acc, num);
        tau2 = std::exp(psi);
        M.reweight(B, y, tau2, nu);
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = M.betadraw(tau2, B0invb0, B0inv, none, 0, lnord);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 15000)) {
            kv::printitem("this is tau2");
            kv::printitem(tau2);
            kv::printlamchain(L);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            s2d(0, i) = kv::tvariance(tau2, nu);
            psid(0, i) = psi;
        }
    }

    kv::runtail T = kv::runtailstart(betad, L, 4);
    kv::printposterior({{"tau2", arma::mean(tau2d.row(0))}}, T, {});

    // one evaluation point of the scale for every term: the posterior mean
    // of psi and the squared scale it gives
    const double psistar = arma::mean(psid.row(0)), tau2star = std::exp(psistar);
    arma::rowvec ow, ord(m), numt(m), dent(m);
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, numerator terms of the psi ordinate
    for (int t = 0; t < m; ++t) {
        M.residual(y, B, beta);
        const double mode = proposal(psi, e, nu, 3, psivar, v);
        psi = psigenmh_(e, psi, nu, psimean, psivar, dfq, mode, v, 1.0 / v, psistar, 1, acc,
                        numt(t));
        tau2 = std::exp(psi);
        M.reweight(B, y, tau2, nu);
        beta = M.betadraw(tau2, B0invb0, B0inv, none, 0, lnord);
    }

    // reduced run 2: psi at psistar as well, its denominator terms and the
    // ordinate of beta at betabar
    for (int t = 0; t < m; ++t) {
        M.residual(y, B, beta);
        const double mode = proposal(psistar, e, nu, 3, psivar, v);
        dent(t) = rst_(e, nu, psimean, psivar, dfq, mode, v, 1.0 / v, psistar);
        M.reweight(B, y, tau2star, nu);
        beta = M.betadraw(tau2star, B0invb0, B0inv, T.betabar, 1, lnord);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(1) = ow;
    const double pdfpsi = std::log(arma::mean(numt) / arma::mean(dent));
    T.O.row(2) = numt;
    T.O.row(3) = dent;

    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    r.psi = std::move(psid);
    r.nse = margmhnse_(T.O, arma::Col<int>{1, 1, 1, -1}, 20);
    r.loglik = likregt_(y, B, T.betabar, tau2star, nu);
    r.priorpsi = pdfnor1_(psistar, psimean, psivar);
    r.pdfpsi = pdfpsi;
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priorpsi -
                (r.pdflamst + r.pdfpsi + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priorpsi,
                                           -r.pdflamst, -r.pdfpsi, -r.pdfb});
    return r;
}
