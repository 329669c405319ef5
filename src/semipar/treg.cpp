#include "semipar/treg.h"

#include <stdexcept>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/chain.h"
#include "updates/updates.h"

vekreg tregnufixedlamk_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                        const arma::field<arma::vec>& beta0f, const arma::mat& P0,
                        const arma::field<arma::mat>&, const arma::mat&,
                        const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& c, double nu, int n0, int m) {
    checksweeps("tregnufixedlamk_", n0, m);
    if (!(nu > 0.0))
        throw std::invalid_argument("tregnufixedlamk_(): the degrees of freedom must be > 0");
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    const int J = static_cast<int>(bsizes.n_elem);

    double nu0, d0;
    arma::vec lamstnu0, lamstd0;
    lamchain L =
        chainpriors(tau2mean, tau2sd, lamstmean, lamstsd, c, J, m, nu0, d0, lamstnu0, lamstd0);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros);

    const arma::vec zk(k, arma::fill::zeros);
    arma::mat B0inv;
    arma::vec B0invb0;
    scaledprior(P0, L.lambda, bsizes, k, b0, B0inv, B0invb0);
    vekreg V = betas2reggen1_(arma::dot(y, y), X.t() * y, n, X.t() * X, k, b0, B0invb0, B0inv,
                              nu0, d0, zk, 0.0, 0);
    arma::vec beta = std::move(V.betadraw);
    double tau2 = V.s2draw;

    // W holds the reweighted [X, y]: the coefficient draws read only its
    // cross-products, the squared-scale draws its residuals
    arma::mat W(n, k + 1), XX;
    arma::vec w, Xy, e;
    double nu1, d1, lnord;
    // new weights given beta and the squared scale, and the data reweighted
    auto reweight = [&](double t2) {
        w = lamreggen_(y, n, X, beta, t2, nu);
        weightedcross(X, y, w, W, XX, Xy);
    };

    for (int i = -n0; i < m; ++i) {
        reweight(tau2);
        scaledprior(P0, L.lambda, bsizes, k, b0, B0inv, B0invb0);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, zk, 0, lnord);
        residual(W.col(k), W.head_cols(k), beta, e);
        tau2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        lamchaindraw(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, c, i, L);
        const int g = n0 + i + 1;
        if (g % 15000 == 0) {
            printsweep(g);
            printitem("this is tau2");
            printitem(tau2);
            printlamchain(L);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            s2d(0, i) = nu > 2.0 ? (tau2 * nu) / (nu - 2.0) : arma::datum::inf;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1), lambar = arma::mean(L.lamd, 1),
                    lamstbar = arma::mean(L.lamstd, 1);
    const double tau2bar = arma::mean(tau2d.row(0));
    printposterior("tau2", tau2bar, lamstbar, lambar);

    arma::mat O(3, m);
    arma::rowvec ow, ord(m);
    const double pdflamst = ordlamst(lamstbar, L.nu1d, L.d1d, ow);
    O.row(0) = ow;

    scaledprior(P0, lambar, bsizes, k, b0, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        reweight(tau2);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, betabar, 0, lnord);
        residual(W.col(k), W.head_cols(k), beta, e);
        tau2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        ord(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
    }
    const double pdftau2 = pdfavg_(ord, ow);
    O.row(1) = ow;

    // reduced run 2: tau2 at tau2bar as well, ordinate of beta at betabar
    for (int t = 0; t < m; ++t) {
        reweight(tau2bar);
        beta = betadrawcross(Xy, n, XX, k, tau2bar, B0invb0, B0inv, betabar, 1, lnord);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    O.row(2) = ow;

    vekreg r = chainresult(std::move(betad), std::move(L.lamd), lambar, std::move(B0inv), nu0, d0,
                           std::move(lamstnu0), std::move(lamstd0));
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    r.loglik = likregt_(y, X, betabar, tau2bar, nu);
    r.priorbeta = pdfblockprior(betabar, b0, L0pf_, bsizes, r.lambar);
    r.priortau2 = pdfig1_(tau2bar, nu0 / 2.0, d0 / 2.0);
    r.priorlamst = priorlamstsum(lamstbar, r.lamstnu0, r.lamstd0);
    r.pdflamst = pdflamst;
    r.pdftau2 = pdftau2;
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    r.nse = margnse_(O, 20);
    return r;
}
