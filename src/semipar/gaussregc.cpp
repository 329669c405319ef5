/*
 * Runs a two-step sampler in which (beta, s2) is drawn as one block given lambda, then lambda
 * given both. The public samplers check their arguments, express the prior as a kv::blockprior and
 * hand it to conjugaterun, which does the sampling and fills the result. They then add logmarg
 * themselves, because they hold the lambda* prior in different members. The two-function sampler
 * is the general one with its prior repackaged and its lambda* terms split by block.
 */
#include "semipar/gaussregc.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace {

// The run both samplers share, on the block prior P: main run, posterior
// means, the lambda* ordinate and the exact joint ordinate at lambar. The
// result holds every member of gaussregclamk_ but logmarg; T gets the run's
// means for the caller's prior terms.
vekreg conjugaterun(const char* who, const arma::vec& y, const arma::mat& B,
                    const kv::blockprior& P, double s2mean, double s2sd, int n0, int m,
                    kv::runtail& T) {
    // The sweep counts are checked here, after the caller's own argument checks and after it has
    // built P.
    kv::checknsesweeps(who, n0, m);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    // the data enter every joint draw only through these cross-products
    const kv::regcross C(B, y);

    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), s2d(1, m, arma::fill::zeros);

    arma::mat B0inv;
    arma::vec B0invb0;
    // Q is set up once, while B0inv and B0invb0 are still empty, and is never rebuilt. It must go
    // on seeing these two objects, which scaledprior refills before each joint draw.
    const kv::conjprior Q{P.beta0r_, B0invb0, B0inv, nu0, d0};
    const arma::vec none;
    for (int i = -n0; i < m; ++i) {
        // The joint draw depends on the previous sweep only through lambda, so neither beta nor s2
        // needs a starting value.
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        const vekreg V = kv::betas2drawcross(C, n, k, Q, kv::jointroute::factor, none, 0.0, 0);
        // The prior variance of beta is proportional to s2, so the lambda draw needs this sweep's
        // s2 as well as its beta.
        kv::lamchaindraw(V.betadraw, P, i, L, V.s2draw);
        if (kv::printifblockcloses(n0, i, 15000)) {
            kv::printitem("this is s2");
            kv::printitem(V.s2draw);
            kv::printlamchain(L);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = V.betadraw;
            s2d(0, i) = V.s2draw;
        }
    }

    // One row of ordinate blocks is enough: the joint ordinate of beta and s2 is exact and adds no
    // simulation error. This must come before betad and L.lamd are moved into the result.
    T = kv::runtailstart(betad, L, 1);
    const double s2bar = arma::mean(s2d.row(0));
    kv::printposterior({{"s2", s2bar}}, T, {});

    // exact joint ordinate of (betabar, s2bar) given lambar; its draws are
    // discarded
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    const vekreg V =
        kv::betas2drawcross(C, n, k, Q, kv::jointroute::exported, T.betabar, s2bar, 1);

    // B0inv is given up here, after its last use through Q; later lines read it as r.B0invbar, the
    // unscaled prior precision at lambar.
    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.s2 = std::move(s2d);
    r.loglik = likreg_(y, B, T.betabar, s2bar);
    // the prior of beta given s2bar
    r.priorbeta = pdfmvn1_(T.betabar, P.beta0r_, r.B0invbar * (1.0 / s2bar));
    // The inverse-gamma density takes half of nu0 and d0: nu0 = 6 and d0 = 4 mean shape 3 and
    // second parameter 2.
    r.priors2 = pdfig1_(s2bar, 0.5 * nu0, 0.5 * d0);
    // The joint ordinate arrives as two log terms, and logmarg must subtract both.
    r.pdfb = V.pdfbstar;
    r.pdfs2 = V.pdfs2star;
    return r;
}

}  // namespace

vekreg gaussregclamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                      const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                      const arma::field<arma::mat>&, const arma::mat&,
                      const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                      const arma::Col<int>& bsizes, double s2mean, double s2sd,
                      const arma::vec& lamstmean, const arma::vec& lamstsd,
                      const arma::vec& cvec, int n0, int m) {
    kv::checkadditive("gaussregclamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 13);
    kv::checkvarprior({"gaussregclamk_", "s2mean", "s2sd", 11}, s2mean, s2sd);
    const kv::blockprior P(static_cast<int>(B.n_cols), beta0r_, beta0f, A0inv_, L0pf_, bsizes,
                           lamstmean, lamstsd, cvec);
    kv::runtail T;
    vekreg r = conjugaterun("gaussregclamk_", y, B, P, s2mean, s2sd, n0, m, T);
    // Priors plus likelihood minus ordinates, all in logs: -4 - 2 - 3 - 90 = -99, less ordinates
    // 3, 1 and 5, gives -108.
    r.logmarg = (((r.priorbeta + r.priors2) + r.priorlamst) + r.loglik) -
                ((r.pdfs2 + r.pdfb) + r.pdflamst);
    r.logmarg = kv::logmargsum(r.logmarg, {r.priorbeta, r.priors2, r.priorlamst, r.loglik,
                                           -r.pdfs2, -r.pdfb, -r.pdflamst});
    // no log p(y) of the model exceeds the largest likelihood
    r.nse = kv::boundednse(r.logmarg, kv::regloglikmax(y, B), r.nse);
    return r;
}

vekreg gaussregclam2_(const arma::vec& y, const arma::mat& B, const arma::vec& b0,
                      const arma::mat& A0inv, const arma::field<arma::mat>&,
                      const arma::field<arma::mat>& P, double s2mean, double s2sd,
                      const arma::vec& lamstmean, const arma::vec& lamstsd,
                      const arma::vec& cvec, int n0, int m) {
    const char* who = "gaussregclam2_";
    kv::checkfinite(kv::argname(who, "y", 1), y);
    kv::checkfinite(kv::argname(who, "B", 2), B);
    kv::checkfinite(kv::argname(who, "b0", 3), b0);
    kv::checkfinite(kv::argname(who, "A0inv", 4), A0inv);
    kv::checkfinite(kv::argname(who, "P", 6), P);
    kv::checkgammaprior({who, "lamstmean", "lamstsd", 9}, lamstmean, lamstsd);
    kv::checkpositive(kv::argname(who, "cvec", 11), cvec);
    kv::checkvarprior({who, "s2mean", "s2sd", 7}, s2mean, s2sd);
    // This check relates the two precisions in P to y and B, so it comes before blocks and Q are
    // built from them.
    kv::checktwoblocks(who, y, B, P, "P", 6, false);
    // Recasts b0 and the two precisions in the per-block form that blockprior expects. In this
    // function P is the caller's list of precisions and the block prior is Q.
    const kv::twoblocks blocks(b0, P);
    const kv::blockprior Q(static_cast<int>(B.n_cols), b0, blocks.beta0f, A0inv, blocks.L0pf_,
                           blocks.bsizes, lamstmean, lamstsd, cvec);

    kv::runtail T;
    vekreg r = conjugaterun("gaussregclam2_", y, B, Q, s2mean, s2sd, n0, m, T);
    // Must run before logmarg is formed, since it sets the per-block terms priorlamst1 and
    // priorlamst2 that the sum reads in place of priorlamst.
    kv::twoblockmembers(r, T);
    r.logmarg = ((((r.priorbeta + r.priors2) + r.priorlamst1) + r.priorlamst2) + r.loglik) -
                ((r.pdfs2 + r.pdfb) + r.pdflamst);
    // The list repeats the terms of the formula above with the ordinates negated; a term added to
    // one must be added to the other.
    r.logmarg = kv::logmargsum(r.logmarg, {r.priorbeta, r.priors2, r.priorlamst1, r.priorlamst2,
                                           r.loglik, -r.pdfs2, -r.pdfb, -r.pdflamst});
    r.nse = kv::boundednse(r.logmarg, kv::regloglikmax(y, B), r.nse);
    return r;
}
