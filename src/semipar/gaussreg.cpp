#include "semipar/gaussreg.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/chain.h"
#include "updates/updates.h"

vekreg gaussregnclamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                       const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                       const arma::field<arma::mat>&, const arma::mat&,
                       const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                       const arma::Col<int>& bsizes, double s2mean, double s2sd,
                       const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& c,
                       int n0, int m) {
    checksweeps("gaussregnclamk_", n0, m);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const int K = static_cast<int>(bsizes.n_elem);

    // the data enter every coefficient draw only through these
    const arma::vec Xy = B.t() * y;
    const arma::mat XX = B.t() * B;
    const double yy = arma::dot(y, y);

    double nu0, d0;
    arma::vec lamstnu0, lamstd0;
    lamchain L = chainpriors(s2mean, s2sd, lamstmean, lamstsd, c, K, m, nu0, d0, lamstnu0, lamstd0);
    arma::mat betad(k, m, arma::fill::zeros), s2d(1, m, arma::fill::zeros);

    const arma::vec zk(k, arma::fill::zeros);
    arma::mat B0inv;
    arma::vec B0invb0;
    scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, B0inv, B0invb0);
    double s2 =
        betas2reggen1_(yy, Xy, n, XX, k, beta0r_, B0invb0, B0inv, nu0, d0, zk, 0.0, 0).s2draw;

    arma::vec beta, e;
    double nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        scaledprior(A0inv_, L.lambda, bsizes, k, beta0r_, B0inv, B0invb0);
        beta = betadrawcross(Xy, n, XX, k, s2, B0invb0, B0inv, zk, 0, lnord);
        residual(y, B, beta, e);
        s2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        lamchaindraw(beta, beta0f, L0pf_, bsizes, lamstnu0, lamstd0, c, i, L);
        const int g = n0 + i + 1;
        if (g % 10000 == 0) {
            printsweep(g);
            printitem("this is beta1");
            printitem(beta);
            printitem("this is s2");
            printitem(s2);
            printlamchain(L);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d(0, i) = s2;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1), lambar = arma::mean(L.lamd, 1),
                    lamstbar = arma::mean(L.lamstd, 1);
    const double s2bar = arma::mean(s2d.row(0));
    printposterior("s2", s2bar, lamstbar, lambar);

    arma::mat O(2, m);
    arma::rowvec w;
    const double pdflamst = ordlamst(lamstbar, L.nu1d, L.d1d, w);
    O.row(0) = w;

    // reduced run: lambda fixed at lambar, ordinate of s2 at s2bar
    scaledprior(A0inv_, lambar, bsizes, k, beta0r_, B0inv, B0invb0);
    arma::rowvec ord(m);
    for (int i = 0; i < m; ++i) {
        beta = betadrawcross(Xy, n, XX, k, s2, B0invb0, B0inv, betabar, 0, lnord);
        residual(y, B, beta, e);
        s2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        ord(i) = pdfig1_(s2bar, 0.5 * nu1, 0.5 * d1);
    }
    const double pdfs2 = pdfavg_(ord, w);
    O.row(1) = w;

    // exact ordinate of beta given s2bar and lambar
    double pdfb;
    betadrawcross(Xy, n, XX, k, s2bar, B0invb0, B0inv, betabar, 1, pdfb);

    vekreg r = chainresult(std::move(betad), std::move(L.lamd), lambar, std::move(B0inv), nu0, d0,
                           std::move(lamstnu0), std::move(lamstd0));
    r.s2 = std::move(s2d);
    r.loglik = likreg_(y, B, betabar, s2bar);
    r.priorbeta = pdfblockprior(betabar, beta0r_, L0pf_, bsizes, r.lambar);
    r.priors2 = pdfig1_(s2bar, 0.5 * nu0, 0.5 * d0);
    r.priorlamst = priorlamstsum(lamstbar, r.lamstnu0, r.lamstd0);
    r.pdflamst = pdflamst;
    r.pdfs2 = pdfs2;
    r.pdfb = pdfb;
    r.logmarg = ((r.loglik + r.priorbeta) + r.priorlamst + r.priors2) -
                ((r.pdflamst + r.pdfs2) + r.pdfb);
    r.nse = margnse_(O, 20);
    return r;
}
