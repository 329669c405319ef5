/*
 * Samples the scale-mixture model for one sample and for two regimes, and turns each run into a
 * log marginal likelihood. Each sampler has a main run, then a reduced run for the tau2 ordinate
 * with lambda fixed, then one for the joint ordinate of concentration and beta with tau2 fixed
 * too. The chains are never restarted between these runs, so their order matters. Within a sweep,
 * step prepares the reweighted data, beta is drawn from it, tau2 is drawn given that beta, and
 * advance closes the sweep.
 */
#include "semipar/dpmscale.h"

#include <utility>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "semipar/dpchains.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "toolkit/reductions.h"
#include "updates/updates.h"

namespace {

// The two-regime coefficient draw: both regimes' reweighted cross-products,
// each scaled by its precision 1/tau2_r, in the covariance form.
arma::vec betadrawtwo(const kv::scalechain& c0, const kv::scalechain& c1, double t0, double t1,
                      const arma::vec& B0invb0, const arma::mat& B0inv,
                      const arma::vec& betastar, int flag, double& lnord) {
    // Since the sums already carry 1/tau2_r, the error variance passed is 1. With t0 = 2 and t1 =
    // 4 the data precision is XX0 / 2 + XX1 / 4; passing a scale again would apply it twice. Both
    // regimes share the columns of B, so either chain can give k.
    const int k = static_cast<int>(c0.X.n_cols);
    return kv::betadrawcrosscov(c0.Xy / t0 + c1.Xy / t1, c0.XX / t0 + c1.XX / t1, k, 1.0, B0invb0,
                                B0inv, betastar, flag, lnord);
}

}  // namespace

vekreg dpmregnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                          const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                          const arma::field<arma::mat>&, const arma::mat&,
                          const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                          const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                          const arma::vec& lamstmean, const arma::vec& lamstsd,
                          const arma::vec& cvec, double alphamean, double alphasd, double nu,
                          int n0, int m) {
    // The numbers in these checks are one-based argument positions (tau2mean 11, lamstmean 13,
    // alphamean 16) and have to move with the signature.
    kv::checknsesweeps("dpmregnufixedlamk_", n0, m);
    kv::checkdfpositive("dpmregnufixedlamk_", nu);
    kv::checkadditive("dpmregnufixedlamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 13);
    kv::checkvarprior({"dpmregnufixedlamk_", "tau2mean", "tau2sd", 11}, tau2mean, tau2sd);
    kv::checkalphaprior({"dpmregnufixedlamk_", "alphamean", "alphasd", 16}, alphamean, alphasd);
    // Here nu0 and d0 belong to the common scale tau2. The base measure of the multipliers takes
    // its shape and rate from nu instead.
    const kv::dpprior D = kv::dppriors(tau2mean, tau2sd, alphamean, alphasd);
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros);
    arma::rowvec alphad(m, arma::fill::zeros);

    // the starting beta and tau2: one joint conjugate draw from the whole sample
    vekreg V = kv::conjugatestart(P, y, B, D.nu0, D.d0);
    arma::vec beta = std::move(V.betadraw);
    double tau2 = V.s2draw;
    // The chain starts at the same beta as the sampler, so the first cluster pass already works on
    // residuals from the conjugate draw.
    kv::scalechain C(y, B, beta, nu, D.a_alpha, D.b_alpha);

    arma::mat B0inv;
    arma::vec B0invb0;
    const arma::vec none;
    // nu1 and d1 are rewritten by each drawtau2 call with the parameters of the inverse gamma it
    // drew from; lnord has no use while the flag is 0.
    double nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        // The cluster pass conditions on the tau2 and beta of the previous sweep; the second
        // argument 0 means that no alpha ordinate is wanted.
        C.step(tau2, 0, 0.0);
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        // C.Xy and C.XX carry the weights omega_i but not the scale, so tau2 goes in as the error
        // variance, unlike in betadrawtwo.
        beta = kv::betadrawcross(C.Xy, n, C.XX, k, tau2, B0invb0, B0inv, none, 0, lnord);
        // Uses the reweighted data of this sweep's step together with the new beta, so it has to
        // stay between the beta draw and the next step.
        tau2 = C.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 1000)) {
            kv::printitem("this is tau2");
            kv::printitem(tau2);
            kv::printlamchain(L);
            kv::printclusters(C.alpha, C.counts.n_elem);
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            // The error variance is converted draw by draw: tau2 = 3 with nu = 5 is stored as 3 *
            // 5 / 3 = 5.
            s2d(0, i) = kv::tvariance(tau2, nu);
            alphad(i) = C.alpha;
        }
        C.advance(beta);
    }

    kv::runtail T = kv::runtailstart(betad, L, 3);
    const double tau2bar = arma::mean(tau2d.row(0)), alphabar = arma::mean(alphad);
    kv::printposterior({{"tau2", tau2bar}}, T, {{"alpha", alphabar}});
    // Scaled once for both reduced runs, as lambda no longer moves. The same B0inv is later handed
    // to the result as the prior precision at lambar.
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ow, ordtau2(m, arma::fill::none), ordalpha(m, arma::fill::none),
        ordbeta(m, arma::fill::none);

    // reduced run 1: lambda at lambar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        C.step(tau2, 0, alphabar);
        beta = kv::betadrawcross(C.Xy, n, C.XX, k, tau2, B0invb0, B0inv, T.betabar, 0, lnord);
        tau2 = C.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        // The log density of this sweep's full conditional at the fixed point tau2bar, not at the
        // value just drawn. It needs the nu1 and d1 that drawtau2 has just written.
        ordtau2(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
        C.advance(beta);
    }
    // Averages densities, not logs: the result is the log of the mean of exp(ordtau2). ow is
    // reused for the next average, so its weights are copied into T.O at once.
    const double pdftau2 = pdfavg_(ordtau2, ow);
    T.O.row(1) = ow;

    // reduced run 2: tau2 at tau2bar as well; the joint ordinate of alpha and
    // beta (alpha is still drawn, so the two ordinates of a sweep are
    // averaged as one product)
    for (int t = 0; t < m; ++t) {
        // tau2bar replaces the drawn scale in both the cluster pass and the beta draw, while the
        // multipliers, alpha and xb continue from the first reduced run.
        ordalpha(t) = C.step(tau2bar, 1, alphabar);
        beta =
            kv::betadrawcross(C.Xy, n, C.XX, k, tau2bar, B0invb0, B0inv, T.betabar, 1, ordbeta(t));
        kv::printreduced("second reduced run", t, 1000,
                         {{"this is pdfalph", ordalpha(t)}, {"this is pdfb", ordbeta(t)}});
        C.advance(beta);
    }
    const double prioralpha = pdfg1_(alphabar, D.a_alpha, D.b_alpha);
    const kv::alphabeta J = kv::alphabetaordinate(ordalpha, ordbeta, prioralpha, ow);
    T.O.row(2) = ow;

    kv::printitem("calculating log-likelihood ...");
    // The likelihood is evaluated at the same betabar, tau2bar and alphabar as the priors and
    // ordinates; the identity behind logmarg holds only at a common point.
    const arma::rowvec lik = likdp3_(y, B * T.betabar, tau2bar, alphabar, nu, 2500);
    kv::printsummaries();

    // betad, L.lamd and B0inv are given up here and must not be read afterwards. T has to be
    // complete by now, with rows 1 and 2 of T.O filled.
    vekreg r =
        kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, D.nu0, D.d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    // This average overwrites ow once more, after the ordinate weights have been stored; the
    // likelihood weights themselves are not kept.
    r.loglik = pdfavg_(lik, ow);
    r.priortau2 = pdfig1_(tau2bar, D.nu0 / 2.0, D.d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = J.pdfb;
    // With J.apart set, prioralpha is absent because -J.rest already stands for prioralpha - pdfb.
    // Otherwise logmargsum gets both the plain sum and its separate terms, so a term added to one
    // must be added to the other.
    r.logmarg = J.apart ? kv::exactsum({r.loglik, r.priorbeta, r.priorlamst, r.priortau2,
                                        -r.pdflamst, -r.pdftau2, -J.rest})
                        : kv::logmargsum(
                              ((r.loglik + r.priorbeta + r.priorlamst) + prioralpha + r.priortau2) -
                                  (r.pdflamst + r.pdftau2 + r.pdfb),
                              {r.loglik, r.priorbeta, r.priorlamst, prioralpha, r.priortau2,
                               -r.pdflamst, -r.pdftau2, -r.pdfb});
    return r;
}

// Runs one scale chain per regime. Given beta the two regimes do not interact, so clusters, alphas
// and scales are drawn regime by regime, and the chains meet only in the shared beta draw. The log
// ordinates and log priors of the two regimes therefore add.
vekreg dpmregnufixedlamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                           const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                           const arma::field<arma::mat>&, const arma::mat&,
                           const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                           const arma::Col<int>& bsizes, double tau2mean, double tau2sd, int tau,
                           const arma::vec& lamstmean, const arma::vec& lamstsd,
                           const arma::vec& cvec, double alphamean, double alphasd, double nu,
                           int n0, int m) {
    // The argument tau sits in position 13, so lamstmean is the 14th here and alphamean the 17th,
    // one later than in the one-sample sampler.
    kv::checknsesweeps("dpmregnufixedlamk1_", n0, m);
    kv::checkdfpositive("dpmregnufixedlamk1_", nu);
    kv::checkadditive("dpmregnufixedlamk1_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 14);
    kv::checkvarprior({"dpmregnufixedlamk1_", "tau2mean", "tau2sd", 11}, tau2mean, tau2sd);
    kv::checkalphaprior({"dpmregnufixedlamk1_", "alphamean", "alphasd", 17}, alphamean, alphasd);
    const kv::dpprior D = kv::dppriors(tau2mean, tau2sd, alphamean, alphasd);
    const int k = static_cast<int>(B.n_cols);
    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(2, m, arma::fill::zeros),
        s2d(2, m, arma::fill::zeros), alphad(2, m, arma::fill::zeros);

    vekreg V = kv::conjugatestart(P, y, B, D.nu0, D.d0);
    arma::vec beta = std::move(V.betadraw);
    const double start = V.s2draw;
    // R must outlive C0 and C1, which keep references to its parts. With tau = 3, ya and Xa hold
    // observations 0 to 2, and yb and Xb the rest.
    const kv::regimes R = kv::split(y, B, tau);
    kv::scalechain C0(R.ya, R.Xa, beta, nu, D.a_alpha, D.b_alpha),
        C1(R.yb, R.Xb, beta, nu, D.a_alpha, D.b_alpha);
    // Both regimes start from the scale drawn for the whole sample and separate from the first
    // sweep on.
    double t0 = start, t1 = start;

    arma::mat B0inv;
    arma::vec B0invb0;
    const arma::vec none;
    double nu1, d1, lnord;
    for (int i = -n0; i < m; ++i) {
        C0.step(t0, 0, 0.0);
        C1.step(t1, 0, 0.0);
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        // Both steps must have run by now, since this draw combines the cross-products of the two
        // chains.
        beta = betadrawtwo(C0, C1, t0, t1, B0invb0, B0inv, none, 0, lnord);
        t0 = C0.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        t1 = C1.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 1000)) {
            kv::printitem("this is tau20");
            kv::printitem(t0);
            kv::printitem("this is tau21");
            kv::printitem(t1);
            kv::printlamchain(L);
            kv::printitem("this is alpha0");
            kv::printitem(C0.alpha);
            kv::printitem("this is number of clusters to the left of tau");
            kv::printitem(C0.counts.n_elem);
            kv::printitem("this is alpha1");
            kv::printitem(C1.alpha);
            kv::printitem("this is number of clusters to the right of tau");
            kv::printitem(C1.counts.n_elem);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            // Row 0 belongs to the regime before tau and row 1 to the one after it; the row means
            // below rely on this order.
            tau2d.col(i) = arma::vec{t0, t1};
            s2d.col(i) = arma::vec{kv::tvariance(t0, nu), kv::tvariance(t1, nu)};
            alphad.col(i) = arma::vec{C0.alpha, C1.alpha};
        }
        C0.advance(beta);
        C1.advance(beta);
    }

    kv::runtail T = kv::runtailstart(betad, L, 3);
    // Means along dimension 1 run across the draws, which leaves one value per regime.
    const arma::vec tau2bar = arma::mean(tau2d, 1), alphabar = arma::mean(alphad, 1);
    kv::printposterior({{"tau20", tau2bar(0)}, {"tau21", tau2bar(1)}}, T,
                       {{"alpha0", alphabar(0)}, {"alpha1", alphabar(1)}});
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ow, ordtau2(m, arma::fill::none), ordalpha(m, arma::fill::none),
        ordbeta(m, arma::fill::none);

    // reduced run 1: lambda at lambar, ordinate of the pair (tau2_0, tau2_1)
    for (int t = 0; t < m; ++t) {
        C0.step(t0, 0, alphabar(0));
        C1.step(t1, 0, alphabar(1));
        beta = betadrawtwo(C0, C1, t0, t1, B0invb0, B0inv, T.betabar, 0, lnord);
        t0 = C0.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        // Has to precede the second drawtau2 call, which overwrites nu1 and d1. The log densities
        // are then summed: -1.2 and -0.8 give -2.0 for the pair.
        ordtau2(t) = pdfig1_(tau2bar(0), nu1 / 2.0, d1 / 2.0);
        t1 = C1.drawtau2(beta, D.nu0, D.d0, nu1, d1);
        ordtau2(t) += pdfig1_(tau2bar(1), nu1 / 2.0, d1 / 2.0);
        kv::printreduced("first reduced run", t, 1000, {{"this is pdftau2", ordtau2(t)}});
        C0.advance(beta);
        C1.advance(beta);
    }
    const double pdftau2 = pdfavg_(ordtau2, ow);
    T.O.row(1) = ow;

    // reduced run 2: both scales at their means as well; the joint ordinate
    // of the pair of alphas and beta
    for (int t = 0; t < m; ++t) {
        // Each value is the log ordinate of one regime's alpha from its own chain; their sum
        // enters the average as the log of a product.
        const double a0 = C0.step(tau2bar(0), 1, alphabar(0));
        const double a1 = C1.step(tau2bar(1), 1, alphabar(1));
        beta = betadrawtwo(C0, C1, tau2bar(0), tau2bar(1), B0invb0, B0inv, T.betabar, 1,
                           ordbeta(t));
        ordalpha(t) = a0 + a1;
        kv::printreduced("second reduced run", t, 1000,
                         {{"this is pdfalph0", a0}, {"this is pdfalph1", a1},
                          {"this is pdfb", ordbeta(t)}});
        C0.advance(beta);
        C1.advance(beta);
    }
    // Both concentrations have the same prior, so it is counted twice, once at each posterior
    // mean.
    const double prioralpha =
        pdfg1_(alphabar(0), D.a_alpha, D.b_alpha) + pdfg1_(alphabar(1), D.a_alpha, D.b_alpha);
    const kv::alphabeta J = kv::alphabetaordinate(ordalpha, ordbeta, prioralpha, ow);
    T.O.row(2) = ow;

    kv::printitem("calculating log-likelihood ...");
    // Both calls use the same count, 2500, because the two rows are later added element by
    // element.
    const arma::rowvec lik0 = likdp3_(R.ya, R.Xa * T.betabar, tau2bar(0), alphabar(0), nu, 2500);
    const arma::rowvec lik1 = likdp3_(R.yb, R.Xb * T.betabar, tau2bar(1), alphabar(1), nu, 2500);
    kv::printsummaries();

    vekreg r =
        kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, D.nu0, D.d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    // The regimes are combined within each ordering before averaging, so this is the log of a mean
    // of products, not the sum of two separate log means.
    r.loglik = pdfavg_(lik0 + lik1, ow);
    r.priortau2 = pdfig1_(tau2bar(0), D.nu0 / 2.0, D.d0 / 2.0) +
                  pdfig1_(tau2bar(1), D.nu0 / 2.0, D.d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = J.pdfb;
    // prioralpha covers both alphas, and so does J.rest, which is why the first sum omits it. For
    // example, prioralpha 4 and pdfb 6 give rest 2, and -2 equals 4 - 6.
    r.logmarg = J.apart
                    ? kv::exactsum({r.loglik, r.priorbeta, r.priorlamst, r.priortau2, -r.pdflamst,
                                    -r.pdftau2, -J.rest})
                    : kv::logmargsum(prioralpha +
                                         (((r.loglik + r.priorbeta) + r.priorlamst) + r.priortau2) -
                                         ((r.pdflamst + r.pdftau2) + r.pdfb),
                                     {prioralpha, r.loglik, r.priorbeta, r.priorlamst, r.priortau2,
                                      -r.pdflamst, -r.pdftau2, -r.pdfb});
    return r;
}
