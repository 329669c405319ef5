/*
 * Samples regression coefficients and group error variances in alternation, then evaluates the
 * marginal likelihood at their posterior means. Each sweep draws beta given the variances, forms
 * residuals, and draws each group's variance from its own rows. The conditional parameters of the
 * kept sweeps are stored because the variance ordinate is averaged over them after the loop.
 */
#include "param/groupvar.h"

#include <cmath>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/groups.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

vekreg gaussregh_(const arma::vec& y, const arma::mat& X,
                  const arma::field<arma::Col<unsigned int>>& groups, const arma::vec& b0,
                  const arma::mat& B0, double s2mean, double s2sd, int nburn, int nkeep) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols), m = nkeep;
    kv::checkregression("gaussregh_", n, k, nburn, m);
    kv::checkregdata("gaussregh_", y, X, b0, B0, 4);
    kv::checkvarprior({"gaussregh_", "s2mean", "s2sd", 6}, s2mean, s2sd);
    // Row g holds the first and last observation of group g, both inclusive: sizes 3 and 2 give
    // (0, 2) and (3, 4), so the second group has 4 - 3 + 1 = 2 rows.
    const arma::Mat<int> I = grouplowupprowind(groups);
    const int G = static_cast<int>(I.n_rows);
    const arma::mat B0inv = arma::inv_sympd(B0);
    const arma::vec B0invb0 = B0inv * b0;
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);

    double s2start;
    kv::lsstart(y, X, s2start);
    arma::vec s2(G), s2new(G), nu1(G), d1(G);
    s2.fill(s2start);
    arma::vec sv = xpnd_(s2, I);

    arma::mat betad(k, m, arma::fill::zeros), s2d(G, m, arma::fill::zeros),
        nu1d(G, m, arma::fill::zeros), d1d(G, m, arma::fill::zeros);

    // beta from the data standardised by the group standard deviations, at
    // unit variance (with flag 1 lnord is its log ordinate at point)
    arma::mat W(n, k + 1), XX;
    arma::vec Xy, e;
    auto betadraw = [&](const arma::vec& v, const arma::vec& point, int flag, double& lnord) {
        // Dividing each row by its standard deviation leaves unit error variance, hence the 1.0
        // passed below. W, XX and Xy are scratch space refilled on every call.
        kv::weightedcross(X, y, 1.0 / arma::sqrt(v), W, XX, Xy);
        return kv::betadrawcross(Xy, n, XX, k, 1.0, B0invb0, B0inv, point, flag, lnord);
    };

    const arma::vec none;
    arma::vec beta;
    double lnord, a, b;
    // Burn-in sweeps have negative i, so a kept sweep's i is also its storage column: nburn = 2
    // and m = 3 run from -2 to 2.
    for (int i = -nburn; i < m; ++i) {
        beta = betadraw(sv, none, 0, lnord);
        kv::residual(y, X, beta, e);
        for (int g = 0; g < G; ++g) {
            const int lo = I(g, 0), up = I(g, 1);
            s2new(g) = s2reggen_(e.rows(lo, up), up - lo + 1, nu0, d0, a, b);
            nu1(g) = a;
            d1(g) = b;
        }
        if (kv::printifblockcloses(nburn, i, 1000)) {
            kv::printitem("this is beta1");
            kv::printitem(beta);
            kv::printitem("this is s2");
            kv::printitem(s2new);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d.col(i) = s2new;
            nu1d.col(i) = nu1;
            d1d.col(i) = d1;
        }
        s2 = s2new;
        // The next beta draw reads sv, so it must be refreshed after the variances change.
        sv = xpnd_(s2, I);
    }

    const arma::vec betabar = arma::mean(betad, 1), s2bar = arma::mean(s2d, 1);
    arma::rowvec w;
    // Given beta the group variances are independent, so their log densities are summed over
    // groups within a sweep before averaging over sweeps; averaging each group first would lose
    // their joint dependence.
    const double pdfs2 = pdfavg_(arma::sum(pdfig1vmm_(s2bar, nu1d / 2.0, d1d / 2.0), 0), w);

    // exact ordinate of beta at the mean variances; the draw is discarded
    const arma::vec svbar = xpnd_(s2bar, I);
    double pdfb;
    // This ordinate is conditional on the same s2bar used for pdfs2, so the two add up to the
    // joint posterior ordinate.
    betadraw(svbar, betabar, 1, pdfb);

    vekreg r;
    r.beta = std::move(betad);
    r.s2 = std::move(s2d);
    r.loglik = likregv_(y, X, betabar, svbar);
    r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
    r.priors2 = 0.0;
    for (int g = 0; g < G; ++g) r.priors2 += pdfig1_(s2bar(g), nu0 / 2.0, d0 / 2.0);
    r.pdfb = pdfb;
    r.pdfs2 = pdfs2;
    r.logmarg = r.priorbeta + r.priors2 + r.loglik - (r.pdfb + r.pdfs2);
    r.logmarg = kv::logmargsum(r.logmarg, {r.priorbeta, r.priors2, r.loglik, -r.pdfb, -r.pdfs2});
    r.nse = margnse_(w, 20);
    return r;
}
