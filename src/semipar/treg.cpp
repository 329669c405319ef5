#include "semipar/treg.h"

#include <stdexcept>

#include "distributions/distributions.h"
#include "semipar/chain.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

vekreg tregnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                        const arma::field<arma::mat>&, const arma::mat&,
                        const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m) {
    checksweeps("tregnufixedlamk_", n0, m);
    if (!(nu > 0.0))
        throw std::invalid_argument("tregnufixedlamk_(): the degrees of freedom must be > 0");
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    const blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    double nu0;
    const double d0 = paramig_(tau2mean, tau2sd, nu0);
    lamchain L = lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros);

    const arma::vec zk(k, arma::fill::zeros);
    arma::mat B0inv;
    arma::vec B0invb0;
    scaledprior(P, L.lambda, B0inv, B0invb0);
    vekreg V = betas2reggen1_(arma::dot(y, y), B.t() * y, n, B.t() * B, k, beta0r_, B0invb0,
                              B0inv, nu0, d0, zk, 0.0, 0);
    arma::vec beta = std::move(V.betadraw);
    double tau2 = V.s2draw;

    // W holds the reweighted [B, y], whose cross-products the coefficient
    // draws read. e = y - B beta, one product per new beta, serves both the
    // squared-scale draw (weighted) and the next weights.
    arma::mat W(n, k + 1), XX;
    arma::vec w, Xy, e;
    residual(y, B, beta, e);
    double nu1, d1, lnord;
    // new weights given beta and the squared scale, and the data reweighted
    auto reweight = [&](double t2) {
        w = lamresgen(e, n, t2, nu);
        weightedcross(B, y, w, W, XX, Xy);
    };
    auto scaledraw = [&] {
        residual(y, B, beta, e);
        return s2gensse(arma::accu(arma::square(w % e)), n, nu0, d0, nu1, d1);
    };

    for (int i = -n0; i < m; ++i) {
        reweight(tau2);
        scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, zk, 0, lnord);
        tau2 = scaledraw();
        lamchaindraw(beta, P, i, L);
        if (printsweep(n0, i, 15000)) {
            printitem("this is tau2");
            printitem(tau2);
            printlamchain(L);
            printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            s2d(0, i) = nu > 2.0 ? (tau2 * nu) / (nu - 2.0) : arma::datum::inf;
        }
    }

    runtail T = runtailstart(betad, L, 3);
    const double tau2bar = arma::mean(tau2d.row(0));
    printposterior({{"tau2", tau2bar}}, T, {});
    printordinates();

    arma::rowvec ow, ord(m);
    scaledprior(P, T.lambar, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        reweight(tau2);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, T.betabar, 0, lnord);
        tau2 = scaledraw();
        ord(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
    }
    const double pdftau2 = pdfavg_(ord, ow);
    T.O.row(1) = ow;

    // reduced run 2: tau2 at tau2bar as well, ordinate of beta at betabar
    for (int t = 0; t < m; ++t) {
        reweight(tau2bar);
        beta = betadrawcross(Xy, n, XX, k, tau2bar, B0invb0, B0inv, T.betabar, 1, lnord);
        residual(y, B, beta, e);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(2) = ow;

    vekreg r = runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    r.loglik = likregt_(y, B, T.betabar, tau2bar, nu);
    r.priortau2 = pdfig1_(tau2bar, nu0 / 2.0, d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    return r;
}
