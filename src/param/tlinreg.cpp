#include "param/tlinreg.h"

#include <cmath>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "toolkit/selection.h"
#include "updates/updates.h"

namespace {

// A t regression run: the data, the prior, and the t step's workspace of
// the reweighted data [X, y], whose cross-products the coefficient draws read
// and whose residuals the scale draws read.
struct trun {
    trun(const char* who, const arma::vec& y, const arma::mat& X, const arma::vec& b0,
         const arma::mat& B0, double tau2mean, double tau2sd, int nburn, int m)
        : y(y), X(X), b0(b0), n(static_cast<int>(y.n_elem)), k(static_cast<int>(X.n_cols)),
          M(y.n_elem, X.n_cols) {
        kv::checkregression(who, n, k, nburn, m);
        kv::checkregdata(who, y, X, b0, B0, 3);
        kv::checkvarprior({who, "tau2mean", "tau2sd", 5}, tau2mean, tau2sd);
        kv::priorprecision(b0, B0, B0inv, B0invb0);
        d0 = paramig_(tau2mean, tau2sd, nu0);
    }
    const arma::vec& y;
    const arma::mat& X;
    const arma::vec& b0;
    int n, k;
    kv::tmixture M;
    arma::mat B0inv;
    arma::vec B0invb0;
    double nu0, d0;

    // New root weights given beta, tau2 and nu, then beta from its full
    // conditional given them (lnord: its log ordinate at point under flag 1).
    void betadraw(arma::vec& beta, double tau2, double nu, const arma::vec& point, int flag,
                  double& lnord) {
        M.e = y - X * beta;
        M.reweight(X, y, tau2, nu);
        beta = M.betadraw(tau2, B0invb0, B0inv, point, flag, lnord);
    }
    // tau2 given beta and the weights of the last coefficient draw.
    double drawtau2(const arma::vec& beta, double& nu1, double& d1) {
        return M.drawtau2(beta, nu0, d0, nu1, d1);
    }

    // The reduced run of m sweeps with tau2 at tau2bar, continuing from beta:
    // the log ordinate of beta at betabar, its weights into row 1 of O.
    double betaordinate(arma::vec& beta, double tau2bar, double nu, const arma::vec& betabar,
                        arma::mat& O) {
        const arma::uword m = O.n_cols;
        arma::rowvec ord(m), w;
        double lnord;
        for (arma::uword t = 0; t < m; ++t) {
            betadraw(beta, tau2bar, nu, betabar, 1, lnord);
            ord(t) = lnord;
        }
        const double pdfb = pdfavg_(ord, w);
        O.row(1) = w;
        return pdfb;
    }

    // The record with the draws and the terms at (betabar, tau2bar) with nu
    // degrees of freedom; logmarg is the sampler's own.
    vekreg result(arma::mat betad, arma::mat tau2d, const arma::vec& betabar, double tau2bar,
                  double nu, double pdftau2, double pdfb, const arma::mat& O) const {
        vekreg r;
        r.beta = std::move(betad);
        r.tau2 = std::move(tau2d);
        r.loglik = likregt_(y, X, betabar, tau2bar, nu);
        r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
        r.priortau2 = pdfig1_(tau2bar, nu0 / 2.0, d0 / 2.0);
        r.pdftau2 = pdftau2;
        r.pdfb = pdfb;
        r.nse = margnse_(O, 20);
        return r;
    }
};

}  // namespace

vekreg tregnufixed_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                    const arma::mat& B0, double tau2mean, double tau2sd, double nu,
                    int printevery, int nburn, int nkeep) {
    const int m = nkeep;
    trun S("tregnufixed_", y, X, b0, B0, tau2mean, tau2sd, nburn, m);
    kv::checkdfpositive("tregnufixed_", nu);
    arma::mat betad(S.k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros);
    arma::rowvec nu1d(m, arma::fill::zeros), d1d(m, arma::fill::zeros);

    double tau2;
    arma::vec beta = kv::lsstart(y, X, tau2);

    const arma::vec none;
    double nu1, d1, lnord;
    for (int i = -nburn; i < m; ++i) {
        S.betadraw(beta, tau2, nu, none, 0, lnord);
        tau2 = S.drawtau2(beta, nu1, d1);
        if (kv::printifblockcloses(nburn, i, printevery)) {
            kv::printitem("this is beta");
            kv::printitem(beta);
            kv::printitem("this is tau2");
            kv::printitem(tau2);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            nu1d(i) = nu1;
            d1d(i) = d1;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1);
    const double tau2bar = arma::mean(tau2d.row(0));
    arma::mat O(2, m);
    arma::rowvec w;
    const double pdftau2 = pdfavg_(pdfig1r_(tau2bar, nu1d / 2.0, d1d / 2.0), w);
    O.row(0) = w;

    // reduced run: tau2 at tau2bar, ordinate of beta at betabar
    const double pdfb = S.betaordinate(beta, tau2bar, nu, betabar, O);

    vekreg r =
        S.result(std::move(betad), std::move(tau2d), betabar, tau2bar, nu, pdftau2, pdfb, O);
    r.logmarg = r.loglik + r.priorbeta + r.priortau2 - (r.pdftau2 + r.pdfb);
    r.logmarg =
        kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priortau2, -r.pdftau2, -r.pdfb});
    return r;
}

vekreg treg_(const arma::vec& y, const arma::mat& X, const arma::vec& b0, const arma::mat& B0,
             double tau2mean, double tau2sd, const arma::vec& nugrid, const arma::vec& nuprior,
             int nburn, int nkeep) {
    const int m = nkeep;
    trun S("treg_", y, X, b0, B0, tau2mean, tau2sd, nburn, m);
    kv::checkdfgrid(kv::argname("treg_", "nugrid", 7), nugrid);
    kv::checkprobabilities(kv::argname("treg_", "nuprior", 8), nuprior, nugrid.n_elem);
    const int G = static_cast<int>(nugrid.n_elem);
    arma::mat betad(S.k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        nud(1, m, arma::fill::zeros), pd(G, m, arma::fill::zeros);

    double tau2;
    arma::vec beta = kv::lsstart(y, X, tau2), p;

    const arma::vec none;
    double nu, nu1, d1, lnord;
    for (int i = -nburn; i < m; ++i) {
        nu = nureggen_(y, X, beta, tau2, nugrid, nuprior, p);
        S.betadraw(beta, tau2, nu, none, 0, lnord);
        tau2 = S.drawtau2(beta, nu1, d1);
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            nud(0, i) = nu;
            pd.col(i) = p;
        }
    }

    const arma::vec betabar = arma::mean(betad, 1);
    const double tau2bar = arma::mean(tau2d.row(0));
    const arma::vec pbar = arma::mean(pd, 1);
    const arma::uword j = static_cast<arma::uword>(maxindc_(pbar)(0));
    const double nustar = nugrid(j), pstar = pbar(j), pistar = nuprior(j);

    // rows of O: the scaled tau2 and beta ordinates, and the grid probability
    // of nustar, whose average enters logmarg as well
    arma::mat O(3, m);
    O.row(2) = pd.row(j);
    arma::rowvec w, ord(m);
    // reduced run 1: nu at nustar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        S.betadraw(beta, tau2, nustar, none, 0, lnord);
        tau2 = S.drawtau2(beta, nu1, d1);
        ord(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
    }
    const double pdftau2 = pdfavg_(ord, w);
    O.row(0) = w;

    // reduced run 2: tau2 at tau2bar as well, ordinate of beta at betabar
    const double pdfb = S.betaordinate(beta, tau2bar, nustar, betabar, O);

    vekreg r =
        S.result(std::move(betad), std::move(tau2d), betabar, tau2bar, nustar, pdftau2, pdfb, O);
    r.nu = std::move(nud);
    r.nuprob = std::move(pd);
    r.logmarg = std::log(pistar) + r.loglik + r.priorbeta + r.priortau2 -
                (std::log(pstar) + r.pdftau2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {std::log(pistar), r.loglik, r.priorbeta, r.priortau2,
                                           -std::log(pstar), -r.pdftau2, -r.pdfb});
    return r;
}
