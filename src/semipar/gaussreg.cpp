/*
 * Alternates draws of beta, s2 and the smoothing precisions, each given the latest values of the
 * others, then turns the kept draws into a log marginal likelihood. The main loop fills betad, s2d
 * and the chain L; runtailstart condenses them to betabar and lambar, and the likelihood, prior
 * and ordinate terms are taken at those means and s2bar. B0inv is shared working storage: refilled
 * in every main sweep, then once at lambar, and that last content is what the result carries.
 */
#include "semipar/gaussreg.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

vekreg gaussregnclamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                       const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                       const arma::field<arma::mat>&, const arma::mat&,
                       const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                       const arma::Col<int>& bsizes, double s2mean, double s2sd,
                       const arma::vec& lamstmean, const arma::vec& lamstsd,
                       const arma::vec& cvec, int n0, int m) {
    kv::checknsesweeps("gaussregnclamk_", n0, m);
    kv::checkadditive("gaussregnclamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 13);
    kv::checkvarprior({"gaussregnclamk_", "s2mean", "s2sd", 11}, s2mean, s2sd);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    // the data enter every sweep only through these cross-products: the
    // coefficient draws and the error sums of squares alike
    const kv::regcross C(B, y);
    const arma::vec& Xy = C.Xy;
    const arma::mat& XX = C.XX;

    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    double nu0;
    // paramig_ returns d0 and writes nu0 through its last argument; the density calls below take
    // both halved.
    const double d0 = paramig_(s2mean, s2sd, nu0);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), s2d(1, m, arma::fill::zeros);

    const arma::vec none;
    arma::mat B0inv;
    arma::vec B0invb0;
    // Only s2 needs a starting value, because the first sweep draws beta before anything reads it.
    double s2 = kv::conjugatestart(P, C, n, nu0, d0).s2draw;

    arma::vec beta;
    double nu1, d1, lnord;
    // Negative indices are burn-in: n0 = 2 and m = 3 run i = -2 to 2 and store columns 0, 1 and 2.
    for (int i = -n0; i < m; ++i) {
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = kv::betadrawcross(Xy, n, XX, k, s2, B0invb0, B0inv, none, 0, lnord);
        s2 = kv::s2gensse(C.sse(beta), n, nu0, d0, nu1, d1);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 10000)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printitem("this is s2");
            kv::printitem(s2);
            kv::printlamchain(L);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d(0, i) = s2;
        }
    }

    kv::runtail T = kv::runtailstart(betad, L, 2);
    const double s2bar = arma::mean(s2d.row(0));
    kv::printposterior({{"s2", s2bar}}, T, {});
    kv::printordinates();

    // reduced run: lambda fixed at lambar, ordinate of s2 at s2bar
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ord(m), w;
    for (int i = 0; i < m; ++i) {
        beta = kv::betadrawcross(Xy, n, XX, k, s2, B0invb0, B0inv, T.betabar, 0, lnord);
        s2 = kv::s2gensse(C.sse(beta), n, nu0, d0, nu1, d1);
        // s2gensse has just set nu1 and d1 from the current beta, so this is the density at s2bar
        // of the distribution s2 was drawn from.
        ord(i) = pdfig1_(s2bar, 0.5 * nu1, 0.5 * d1);
    }
    const double pdfs2 = pdfavg_(ord, w);
    T.O.row(1) = w;

    // exact ordinate of beta given s2bar and lambar
    double pdfb;
    // With s2 and lambda fixed, beta has a normal posterior, so one call replaces a further
    // reduced run; the returned draw is ignored.
    kv::betadrawcross(Xy, n, XX, k, s2bar, B0invb0, B0inv, T.betabar, 1, pdfb);

    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.s2 = std::move(s2d);
    r.loglik = likreg_(y, B, T.betabar, s2bar);
    r.priors2 = pdfig1_(s2bar, 0.5 * nu0, 0.5 * d0);
    r.pdfs2 = pdfs2;
    r.pdfb = pdfb;
    // Likelihood times prior over posterior, in logs: loglik -120, priors -5, -3, -2 and ordinates
    // 4, 2, 6 give -130 - 12 = -142.
    r.logmarg = ((r.loglik + r.priorbeta) + r.priorlamst + r.priors2) -
                ((r.pdflamst + r.pdfs2) + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priors2,
                                           -r.pdflamst, -r.pdfs2, -r.pdfb});
    // no log p(y) of the model exceeds the largest likelihood
    r.nse = kv::boundednse(r.logmarg, kv::regloglikmax(y, B), r.nse);
    return r;
}
