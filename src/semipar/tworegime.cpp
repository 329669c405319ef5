/*
 * Samples an additive regression whose error scale changes at observation tau, once with Gaussian
 * and once with Student-t errors. Each sampler runs n0 + m sweeps that update the coefficients,
 * the two scales and the smoothing precisions in turn, each given the latest values of the others.
 * Further runs then hold the precisions, and later the scales, at their posterior means to get the
 * density ordinates. The log marginal likelihood is the log likelihood plus the log priors minus
 * those log ordinates, all taken at the same posterior means. The runs share the current state, so
 * their order matters.
 */
#include "semipar/tworegime.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

// Given both variances and lambda, beta has a density that can be evaluated directly, so one
// reduced run (for the variances) is enough here; tregnufixedlamk1_ needs a second one because its
// weights stay random.
vekreg gaussregnclamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                        const arma::field<arma::mat>&, const arma::mat&,
                        const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double s2mean, double s2sd, int tau,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, int n0, int m) {
    kv::checknsesweeps("gaussregnclamk1_", n0, m);
    // 14 is the position of lamstmean: the unread arguments 6 to 8 still count, and tau is 13. A
    // change to the argument list has to be carried into these numbers.
    kv::checkadditive("gaussregnclamk1_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 14);
    kv::checkvarprior({"gaussregnclamk1_", "s2mean", "s2sd", 11}, s2mean, s2sd);
    const int k = static_cast<int>(B.n_cols);

    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), s2d(2, m, arma::fill::zeros);

    // Stands in for the mean of beta in calls that ask for a draw without an ordinate.
    const arma::vec none;
    arma::mat B0inv;
    arma::vec B0invb0;
    // Only the variance draw is used: the first sweep draws beta before anything reads it.
    const double s2 = kv::conjugatestart(P, y, B, nu0, d0).s2draw;
    double s20 = s2, s21 = s2;

    // each regime enters every sweep only through its cross-products: the
    // coefficient draws and the error sums of squares alike
    const kv::regimes R = kv::split(y, B, tau);
    // Formed once, as the data do not change between sweeps; the t sampler has to rebuild its own
    // whenever the weights move.
    const kv::regcross Ca(R.Xa, R.ya), Cb(R.Xb, R.yb);

    arma::vec beta;
    double nu1, d1, lnord;
    // both variances given beta, regime 0 first; a0 and a1 get the log
    // ordinates of the means when bar is set
    auto scaledraws = [&](const double* bar, double& a0, double& a1) {
        // Writes nu1 and d1, which the ordinate on the next line needs; the regime 1 draw then
        // overwrites them, so the two pairs of lines cannot be interleaved.
        s20 = kv::s2gensse(Ca.sse(beta), R.na, nu0, d0, nu1, d1);
        if (bar) a0 = pdfig1_(bar[0], nu1 / 2.0, d1 / 2.0);
        s21 = kv::s2gensse(Cb.sse(beta), R.nb, nu0, d0, nu1, d1);
        if (bar) a1 = pdfig1_(bar[1], nu1 / 2.0, d1 / 2.0);
    };

    double a0, a1;
    // Negative i is burn-in: n0 = 1000 and m = 5000 run i from -1000 to 4999, and from 0 on i is
    // also the storage column.
    for (int i = -n0; i < m; ++i) {
        // Rebuilt each sweep because lamchaindraw changed lambda at the end of the previous one;
        // beta has to be drawn under the prior of the current lambda.
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = kv::betadrawcross(Ca.Xy, Ca.XX, s20, Cb.Xy, Cb.XX, s21, k, B0invb0, B0inv, none, 0,
                                 lnord);
        scaledraws(nullptr, a0, a1);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 10000)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printitem("this is s20");
            kv::printitem(s20);
            kv::printitem("this is s21");
            kv::printitem(s21);
            kv::printlamchain(L);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d(0, i) = s20;
            s2d(1, i) = s21;
        }
    }

    // The last argument leaves room for row 1 of T.O, filled after the reduced run; the t sampler
    // passes 3 because it also fills row 2.
    kv::runtail T = kv::runtailstart(betad, L, 2);
    const double s2bar[2] = {arma::mean(s2d.row(0)), arma::mean(s2d.row(1))};
    kv::printposterior({{"s20", s2bar[0]}, {"s21", s2bar[1]}}, T, {});
    kv::printordinates();

    // reduced run: lambda fixed at lambar, joint ordinate of (s20, s21)
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);
    arma::rowvec ord(m), w;
    // Carries on from the last s20 and s21 of the main run, with no new burn-in. The variances
    // keep moving, but only their ordinates are stored.
    for (int i = 0; i < m; ++i) {
        beta = kv::betadrawcross(Ca.Xy, Ca.XX, s20, Cb.Xy, Cb.XX, s21, k, B0invb0, B0inv, T.betabar,
                                 0, lnord);
        scaledraws(s2bar, a0, a1);
        // Given beta the two variances are independent, so their joint log density is a sum: -1.2
        // and -0.7 give -1.9.
        ord(i) = a0 + a1;
    }
    const double pdfs2 = pdfavg_(ord, w);
    T.O.row(1) = w;

    // exact ordinate of beta given both variances at their means and lambar
    double pdfb;
    // Nothing it conditions on varies, so one evaluation replaces an average and no row of T.O is
    // needed. The draw it returns is dropped; only pdfb counts.
    kv::betadrawcross(Ca.Xy, Ca.XX, s2bar[0], Cb.Xy, Cb.XX, s2bar[1], k, B0invb0, B0inv, T.betabar,
                      1, pdfb);

    // betad, L.lamd and B0inv are moved from, so nothing below may read them; the means needed
    // later are already in T and s2bar.
    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.s2 = std::move(s2d);
    r.loglik = likreg_(R.ya, R.yb, R.Xa, R.Xb, T.betabar, s2bar[0], s2bar[1]);
    r.priors2 = pdfig1_(s2bar[0], nu0 / 2.0, d0 / 2.0) + pdfig1_(s2bar[1], nu0 / 2.0, d0 / 2.0);
    r.pdfs2 = pdfs2;
    r.pdfb = pdfb;
    // With a log likelihood of -150, log priors summing to -12 and log ordinates summing to 3,
    // this gives -165.
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priors2 -
                (r.pdflamst + r.pdfs2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priors2,
                                           -r.pdflamst, -r.pdfs2, -r.pdfb});
    return r;
}

// Alternates between the observation weights and the Gaussian steps they make possible: given the
// weights, beta is drawn from weighted cross-products just as in gaussregnclamk1_.
vekreg tregnufixedlamk1_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                         const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                         const arma::field<arma::mat>&, const arma::mat&,
                         const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                         const arma::Col<int>& bsizes, double tau2mean, double tau2sd, int tau,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m) {
    kv::checknsesweeps("tregnufixedlamk1_", n0, m);
    kv::checkdfpositive("tregnufixedlamk1_", nu);
    kv::checkadditive("tregnufixedlamk1_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 14);
    kv::checkvarprior({"tregnufixedlamk1_", "tau2mean", "tau2sd", 11}, tau2mean, tau2sd);
    const int k = static_cast<int>(B.n_cols);

    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    double nu0;
    const double d0 = paramig_(tau2mean, tau2sd, nu0);
    kv::lamchain L = kv::lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(2, m, arma::fill::zeros),
        s2d(2, m, arma::fill::zeros);

    const arma::vec none;
    arma::mat B0inv;
    arma::vec B0invb0;
    vekreg V = kv::conjugatestart(P, y, B, nu0, d0);
    // Unlike in the Gaussian sampler the starting beta matters, since the first sweep begins with
    // weights that depend on its residuals.
    arma::vec beta = std::move(V.betadraw);
    double tau20 = V.s2draw, tau21 = V.s2draw;

    const kv::regimes R = kv::split(y, B, tau);
    // each regime's t step; its residual, one product per regime and new
    // beta, serves both the squared-scale draw (weighted) and the next weights
    kv::tmixture Ma(R.na, k), Mb(R.nb, k);
    // Needed once before the loop; from then on drawtau2 leaves the residuals of the new beta for
    // the next reweight.
    Ma.residual(R.ya, R.Xa, beta);
    Mb.residual(R.yb, R.Xb, beta);
    double nu1, d1, lnord;
    // new weights of both regimes given beta and the squared scales
    auto reweight = [&](double t20, double t21) {
        Ma.reweight(R.Xa, R.ya, t20, nu);
        Mb.reweight(R.Xb, R.yb, t21, nu);
    };
    // both squared scales given the new beta, regime 0 first; a0 and a1 get
    // the log ordinates of the means when bar is set
    auto scaledraws = [&](const double* bar, double& a0, double& a1) {
        tau20 = Ma.drawtau2(R.ya, R.Xa, beta, nu0, d0, nu1, d1);
        if (bar) a0 = pdfig1_(bar[0], nu1 / 2.0, d1 / 2.0);
        tau21 = Mb.drawtau2(R.yb, R.Xb, beta, nu0, d0, nu1, d1);
        if (bar) a1 = pdfig1_(bar[1], nu1 / 2.0, d1 / 2.0);
    };

    double a0, a1;
    for (int i = -n0; i < m; ++i) {
        // Comes first in the sweep: it refreshes the XX and Xy of Ma and Mb that the beta draw
        // reads.
        reweight(tau20, tau21);
        kv::scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = kv::betadrawcross(Ma.Xy, Ma.XX, tau20, Mb.Xy, Mb.XX, tau21, k, B0invb0, B0inv, none,
                                 0, lnord);
        scaledraws(nullptr, a0, a1);
        kv::lamchaindraw(beta, P, i, L);
        if (kv::printifblockcloses(n0, i, 15000)) {
            kv::printitem("this is tau20");
            kv::printitem(tau20);
            kv::printitem("this is tau21");
            kv::printitem(tau21);
            kv::printlamchain(L);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau20;
            tau2d(1, i) = tau21;
            // The error variance is for output only, the chain itself runs on tau2. With tau2 = 2
            // and nu = 4 it is 2 * 4 / 2 = 4.
            s2d(0, i) = kv::tvariance(tau20, nu);
            s2d(1, i) = kv::tvariance(tau21, nu);
        }
    }

    kv::runtail T = kv::runtailstart(betad, L, 3);
    const double tau2bar[2] = {arma::mean(tau2d.row(0)), arma::mean(tau2d.row(1))};
    kv::printposterior({{"tau20", tau2bar[0]}, {"tau21", tau2bar[1]}}, T, {});

    arma::rowvec ow, ord(m);
    // Serves both reduced runs, as lambda stays at lambar in each.
    kv::scaledprior(P, T.lambar, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, joint ordinate of the squared scales
    for (int t = 0; t < m; ++t) {
        reweight(tau20, tau21);
        beta = kv::betadrawcross(Ma.Xy, Ma.XX, tau20, Mb.Xy, Mb.XX, tau21, k, B0invb0, B0inv,
                                 T.betabar, 0, lnord);
        scaledraws(tau2bar, a0, a1);
        ord(t) = a0 + a1;
    }
    const double pdftau2 = pdfavg_(ord, ow);
    T.O.row(1) = ow;

    // reduced run 2: the squared scales at their means as well, ordinate of
    // beta at betabar
    for (int t = 0; t < m; ++t) {
        // The first pass uses the residuals left by the last drawtau2 of run 1, so run 2 has to
        // follow it directly.
        reweight(tau2bar[0], tau2bar[1]);
        // The weights differ from sweep to sweep, and with them the density of beta, so its
        // ordinate at betabar is collected over m sweeps.
        beta = kv::betadrawcross(Ma.Xy, Ma.XX, tau2bar[0], Mb.Xy, Mb.XX, tau2bar[1], k, B0invb0,
                                 B0inv, T.betabar, 1, lnord);
        // No tau2 draw happens in this run to refresh the residuals, so they are formed
        // explicitly; without this the next weights would belong to an old beta.
        Ma.residual(R.ya, R.Xa, beta);
        Mb.residual(R.yb, R.Xb, beta);
        // Reusing ord is fine because pdftau2 has already been taken from it and all m entries are
        // overwritten.
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(2) = ow;

    vekreg r = kv::runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    // Takes nu but no weights: the likelihood is that of the t errors themselves, not conditional
    // on the last weights drawn.
    r.loglik = likregt_(R.ya, R.yb, R.Xa, R.Xb, T.betabar, tau2bar[0], tau2bar[1], nu);
    r.priortau2 =
        pdfig1_(tau2bar[0], nu0 / 2.0, d0 / 2.0) + pdfig1_(tau2bar[1], nu0 / 2.0, d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = pdfb;
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priortau2,
                                           -r.pdflamst, -r.pdftau2, -r.pdfb});
    return r;
}
