#include "param/linreg.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/argchecks.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "updates/updates.h"

namespace {

// The two samplers differ only in their error-scale block: a variance s2
// (precision = false) or a precision h = 1/s2 with its gamma prior.
vekreg gaussrun(const char* who, const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                const arma::mat& B0, double nu0, double d0, int nburn, int m, bool precision) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(X.n_cols);
    kv::checkregression(who, n, k, nburn, m);
    kv::checkregdata(who, y, X, b0, B0, 3);

    // the data enter the sweeps only through these cross-products: the
    // coefficient draws and the error sums of squares alike
    const kv::regcross C(X, y);
    const arma::vec& Xy = C.Xy;
    const arma::mat& XX = C.XX;
    arma::mat B0inv;
    arma::vec B0invb0;
    kv::priorprecision(b0, B0, B0inv, B0invb0);

    arma::mat betad(k, m, arma::fill::zeros), s2d(1, m, arma::fill::zeros),
        hd(precision ? 1 : 0, m, arma::fill::zeros);
    arma::rowvec nu1d(m, arma::fill::zeros), d1d(m, arma::fill::zeros);

    // scale is s2, or h; beta is drawn first, from the least-squares s2
    double s2;
    kv::lsstart(y, X, s2);
    double scale = precision ? 1.0 / s2 : s2;

    const arma::vec none;
    arma::vec beta;
    double nu1, d1, lnord;
    for (int i = -nburn; i < m; ++i) {
        s2 = precision ? 1.0 / scale : scale;
        beta = kv::betadrawcrosscov(Xy, XX, k, s2, B0invb0, B0inv, none, 0, lnord);
        const double sse = C.sse(beta);
        scale = precision ? kv::tau2gensse(sse, n, nu0, d0, nu1, d1)
                          : kv::s2gensse(sse, n, nu0, d0, nu1, d1);
        if (kv::printifblockcloses(nburn, i, 10000)) {
            kv::printitem(precision ? "this is beta2" : "this is beta1");
            kv::printitem(beta);
            kv::printitem(precision ? "this is om22inv" : "this is s2");
            kv::printitem(scale);
            kv::printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            s2d(0, i) = precision ? 1.0 / scale : scale;
            if (precision) hd(0, i) = scale;
            nu1d(i) = nu1;
            d1d(i) = d1;
        }
    }

    // ordinate of the scale at its posterior mean, averaged over the kept sweeps
    const arma::vec betabar = arma::mean(betad, 1);
    const double sbar = arma::mean(precision ? hd.row(0) : s2d.row(0));
    arma::rowvec w;
    const double pdfscale = pdfavg_(
        precision ? pdfg1r_(sbar, nu1d / 2.0, d1d / 2.0) : pdfig1r_(sbar, nu1d / 2.0, d1d / 2.0),
        w);

    // exact ordinate of beta given the mean scale; the draw is discarded
    const double s2bar = precision ? 1.0 / sbar : sbar;
    double pdfb;
    kv::betadrawcrosscov(Xy, XX, k, s2bar, B0invb0, B0inv, betabar, 1, pdfb);

    vekreg r;
    r.beta = std::move(betad);
    r.s2 = std::move(s2d);
    r.loglik = precision ? likreg1_(y, X, betabar, sbar) : likreg_(y, X, betabar, sbar);
    r.priorbeta = pdfmvn1_(betabar, b0, B0inv);
    r.pdfb = pdfb;
    const double priorscale =
        precision ? pdfg1_(sbar, nu0 / 2.0, d0 / 2.0) : pdfig1_(sbar, nu0 / 2.0, d0 / 2.0);
    if (precision) {
        r.priortau2 = priorscale;
        r.pdftau2 = pdfscale;
    } else {
        r.priors2 = priorscale;
        r.pdfs2 = pdfscale;
    }
    r.logmarg = r.priorbeta + priorscale + r.loglik - (r.pdfb + pdfscale);
    r.logmarg = kv::logmargsum(r.logmarg, {r.priorbeta, priorscale, r.loglik, -r.pdfb, -pdfscale});
    r.nse = margnse_(w, 20);
    return r;
}

}  // namespace

vekreg gaussreg_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                 const arma::mat& B0, double s2mean, double s2sd, int nburn, int nkeep) {
    kv::checkvarprior({"gaussreg_", "s2mean", "s2sd", 5}, s2mean, s2sd);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);
    return gaussrun("gaussreg_", y, X, b0, B0, nu0, d0, nburn, nkeep, false);
}

vekreg gaussreg1_(const arma::vec& y, const arma::mat& X, const arma::vec& b0,
                  const arma::mat& B0, double nu0, double d0, int nburn, int nkeep) {
    kv::checkpositive(kv::argname("gaussreg1_", "nu0", 5), nu0);
    kv::checkpositive(kv::argname("gaussreg1_", "d0", 6), d0);
    return gaussrun("gaussreg1_", y, X, b0, B0, nu0, d0, nburn, nkeep, true);
}
