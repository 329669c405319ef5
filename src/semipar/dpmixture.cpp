/*
 * Samples the location-and-scale mixture model and estimates its log marginal likelihood as log
 * likelihood plus log priors minus log posterior ordinates, all at one point of posterior means.
 * The main run supplies the draws and that point; the reduced run then carries on with the same
 * chain object while lambda stays at lambar. Both loops keep the order step, beta draw, advance,
 * because the beta draw reads the cross-products that step leaves behind.
 */
#include "semipar/dpmixture.h"

#include <cmath>
#include <utility>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "semipar/dpchains.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "toolkit/reductions.h"
#include "updates/updates.h"

vekreg dpmmuis2ireglamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                         const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                         const arma::field<arma::mat>&, const arma::mat&,
                         const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                         const arma::Col<int>& bsizes, double kappa, double s2mean, double s2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double alphamean, double alphasd, int n0, int m) {
    // The checks come before the first random draw. Their numbers are one-based argument positions
    // (kappa is the 11th, lamstmean the 14th, alphamean the 17th) and must follow any change of
    // the signature.
    kv::checknsesweeps("dpmmuis2ireglamk_", n0, m);
    kv::checkadditive("dpmmuis2ireglamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 14);
    kv::checkpositive(kv::argname("dpmmuis2ireglamk_", "kappa", 11), kappa);
    kv::checkvarprior({"dpmmuis2ireglamk_", "s2mean", "s2sd", 12}, s2mean, s2sd);
    kv::checkalphaprior({"dpmmuis2ireglamk_", "alphamean", "alphasd", 17}, alphamean, alphasd);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);

    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    const kv::dpprior D = kv::dppriors(s2mean, s2sd, alphamean, alphasd);
    kv::lamchain L = kv::lamchainstart(P, m);

    arma::mat B0inv;
    arma::vec B0invb0;
    kv::scaledprior(P, L.lambda, B0inv, B0invb0);
    // the posterior mode at unit error variance, by a solve
    arma::vec beta = arma::inv(B.t() * B + B0inv) * (B.t() * y + B0invb0);

    // every observation starts with the same pair from the base measure
    const double s20 = rndig_(D.nu0 / 2.0, D.d0 / 2.0);
    // mu given s2 has variance kappa * s2, so s20 must be drawn first: kappa = 4 and s20 = 0.25
    // give sd 1.
    const double mu0 = std::sqrt(kappa * s20) * rndn_();
    kv::dpchain chain(y, B, beta, kappa, D, arma::repmat(arma::rowvec{mu0, s20}, n, 1));

    arma::mat betad(k, m, arma::fill::zeros);
    arma::rowvec alphad(m, arma::fill::zeros);
    const arma::vec none;
    double lnord;
    // Negative i is burn-in: with n0 = 100 the loop starts at -100, and the sweep i = 0 fills
    // column 0 of betad.
    for (int i = -n0; i < m; ++i) {
        chain.step(0, 0.0);
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        // The error variance passed is 1 because step has already divided each row by its own
        // sd_i. B0inv was scaled with the lambda of the previous sweep, which is redrawn only
        // after beta.
        beta = kv::betadrawcross(chain.Xy, n, chain.XX, k, 1.0, B0invb0, B0inv, none, 0, lnord);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 500)) {
            kv::printlamchain(L);
            kv::printclusters(chain.alpha, chain.sizes.n_elem);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            alphad(i) = chain.alpha;
        }
        chain.advance(beta);
    }

    // The 2 counts the ordinates in the estimate: lambda*, and the joint one of (alpha, beta),
    // whose weights go into row 1 of T.O below.
    kv::runtail T = kv::runtailstart(betad, L, 2);
    const double alphabar = arma::mean(alphad);
    kv::printposterior({}, T, {{"alpha", alphabar}});
    kv::printordinates();

    // joint ordinate of (alpha, beta): a reduced run at the prior precision
    // of lambar, continuing the main run's chain
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ordalpha(m), ordbeta(m), w;
    for (int j = 0; j < m; ++j) {
        ordalpha(j) = chain.step(1, alphabar);
        // Flag 1 asks for the ordinate at betabar, but beta is still drawn, so the next sweep
        // conditions on a fresh value.
        beta = kv::betadrawcross(chain.Xy, n, chain.XX, k, 1.0, B0invb0, B0inv, T.betabar, 1,
                                 ordbeta(j));
        kv::printreduced("second reduced run", j, 1000,
                         {{"this is pdfalph", ordalpha(j)}, {"this is pdfb", ordbeta(j)}});
        chain.advance(beta);
    }
    const double prioralph = pdfg1_(alphabar, D.a_alpha, D.b_alpha);
    const kv::alphabeta J = kv::alphabetaordinate(ordalpha, ordbeta, prioralph, w);
    // Stored now because the likelihood average further down overwrites w.
    T.O.row(1) = w;

    kv::printitem("calculating log-likelihood by Hyke and Tarv (2003)...");
    const arma::rowvec lik = likdp3muis2i_(y, B * T.betabar, alphabar, kappa, D.nu0, D.d0, m);
    kv::printsummaries();

    // betad is copied here, not moved, since the next line still needs it for r.s2.
    vekreg r = kv::runresult(T, betad, std::move(L.lamd), std::move(B0inv), P, 0.0, 0.0);
    r.s2 = std::move(betad);
    r.loglik = pdfavg_(lik, w);
    r.pdfb = J.pdfb;
    // The first sum leaves out prioralph because J.rest already contains it: prior 2 and pdfb 5
    // give rest 3, and -3 equals 2 - 5. Adding the prior there would count it twice.
    r.logmarg = J.apart
                    ? kv::exactsum({r.loglik, r.priorbeta, r.priorlamst, -r.pdflamst, -J.rest})
                    : kv::logmargsum(
                          prioralph + r.loglik + r.priorbeta + r.priorlamst - (r.pdflamst + r.pdfb),
                          {prioralph, r.loglik, r.priorbeta, r.priorlamst, -r.pdflamst, -r.pdfb});
    r.priortau2 = r.pdftau2 = 0.0;
    // An estimate above the bound comes from a reduced run that never came
    // near betabar (its average is carried by one sweep far out in the tails
    // of the ordinates): its error is unknown, and the nse says so.
    r.nse = kv::boundednse(r.logmarg, kv::dplogmargbound(D, n), r.nse);
    return r;
}
