/*
 * Samples the t-error model by redrawing observation weights, after which beta and tau2 have
 * normal-theory updates. The workspace M carries the weights and the residual from step to step,
 * so each reweight relies on a residual that matches the current beta. After the main run, two
 * reduced runs continue from its last state, fixing first lambda and then tau2 as well.
 */
#include "semipar/tgibbs.h"

#include <utility>

#include "distributions/distributions.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace kv {

vekreg tgibbs(const arma::vec& y, const arma::mat& B, const blockprior& P, double nu0,
              double d0, double nu, int n0, int m, arma::vec beta, double tau2,
              const tgibbsform& form, runtail& tail) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    lamchain L = lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros);

    const arma::vec none;
    arma::mat B0inv;
    arma::vec B0invb0;
    // the t step's workspace; its residual, one product per new beta, serves
    // both the squared-scale draw (weighted) and the next weights
    tmixture M(n, k);
    // The first reweight reads this residual, so it must be formed from the starting beta.
    M.residual(y, B, beta);
    double nu1, d1, lnord;

    for (int i = -n0; i < m; ++i) {
        M.reweight(B, y, tau2, nu);
        scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = M.betadraw(tau2, B0invb0, B0inv, none, 0, lnord);
        // Also renews the residual for the new beta, which the next sweep's weights use.
        tau2 = M.drawtau2(y, B, beta, nu0, d0, nu1, d1);
        lamchaindraw(beta, P, i, L);
        if (form.progress && printifblockcloses(n0, i, 15000)) {
            printitem("this is tau2");
            printitem(tau2);
            printlamchain(L);
            printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            // For tau2 = 3 and nu = 6 this stores 3 * 6 / 4 = 4.5.
            s2d(0, i) = tvariance(tau2, nu);
        }
    }

    runtail T = runtailstart(betad, L, 3);
    const double tau2bar = arma::mean(tau2d.row(0));
    if (form.progress) printposterior({{"tau2", tau2bar}}, T, {});
    if (form.ordinates) printordinates();

    arma::rowvec ow, ord(m);
    scaledprior(P, T.lambar, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        M.reweight(B, y, tau2, nu);
        beta = M.betadraw(tau2, B0invb0, B0inv, T.betabar, 0, lnord);
        tau2 = M.drawtau2(y, B, beta, nu0, d0, nu1, d1);
        ord(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
    }
    const double pdftau2 = pdfavg_(ord, ow);
    // ow is reused by the next average, so it is stored now.
    T.O.row(1) = ow;

    // reduced run 2: tau2 at tau2bar as well, ordinate of beta at betabar
    for (int t = 0; t < m; ++t) {
        M.reweight(B, y, tau2bar, nu);
        beta = M.betadraw(tau2bar, B0invb0, B0inv, T.betabar, 1, lnord);
        // No tau2 draw follows here to renew the residual, so it is done explicitly.
        M.residual(y, B, beta);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(2) = ow;
    // Dropping row 0 moves the others up, so it waits until rows 1 and 2 are filled.
    if (!form.lamstnse) T.O.shed_row(0);

    vekreg r = runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    r.loglik = likregt_(y, B, T.betabar, tau2bar, nu);
    r.priortau2 = pdfig1_(tau2bar, nu0 / 2.0, d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = pdfb;
    // Moved last, because the likelihood above still reads T.betabar.
    tail = std::move(T);
    return r;
}

}  // namespace kv
