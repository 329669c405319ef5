#include "semipar/tregown.h"

#include <stdexcept>
#include <string>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "semipar/chain.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace {

void checkrun(const char* who, double nu, int n0, int m) {
    checksweeps(who, n0, m);
    if (!(nu > 0.0))
        throw std::invalid_argument(std::string(who) +
                                    "(): the degrees of freedom must be > 0");
}

// Main run, posterior means and both reduced runs of either sampler on the
// block prior P; returns the result record without logmarg, and lamstbar.
vekreg tgibbsrun(const arma::vec& y, const arma::mat& B, const blockprior& P, double tau2mean,
                 double tau2sd, double nu, int n0, int m, bool print, arma::vec& lamstbar) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    lamchain L = lamchainstart(P, m);
    arma::mat betad(k, m, arma::fill::zeros), tau2d(1, m, arma::fill::zeros),
        s2d(1, m, arma::fill::zeros);

    // least-squares start: nothing drawn before the first sweep
    arma::vec beta = arma::solve(B, y), e;
    residual(y, B, beta, e);
    double tau2 = arma::dot(e, e) / (n - k);
    double nu0;
    const double d0 = paramig_(tau2mean, tau2sd, nu0);

    const arma::vec zk(k, arma::fill::zeros);
    arma::mat B0inv;
    arma::vec B0invb0;
    // W holds the reweighted [B, y], preallocated once: the coefficient
    // draws read its cross-products, the squared-scale draws its residuals
    arma::mat W(n, k + 1), XX;
    arma::vec w, Xy;
    double nu1, d1, lnord;
    auto reweight = [&](double t2) {
        w = lamreggen_(y, n, B, beta, t2, nu);
        weightedcross(B, y, w, W, XX, Xy);
    };

    for (int i = -n0; i < m; ++i) {
        reweight(tau2);
        scaledprior(P, L.lambda, B0inv, B0invb0);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, zk, 0, lnord);
        residual(W.col(k), W.head_cols(k), beta, e);
        tau2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        lamchaindraw(beta, P, i, L);
        if (print && printsweep(n0, i, 15000)) {
            printitem("this is tau2");
            printitem(tau2);
            printlamchain(L);
            printstars();
        }
        if (i >= 0) {
            betad.col(i) = beta;
            tau2d(0, i) = tau2;
            s2d(0, i) = nu > 2.0 ? (tau2 * nu) / (nu - 2.0) : arma::datum::inf;
        }
    }

    // rows 1 and 2 take the tau2 and beta ordinates; row 0 (lambda*) is
    // dropped before the standard error, which therefore leaves the lambda*
    // ordinate out
    runtail T = runtailstart(betad, L, 3);
    const double tau2bar = arma::mean(tau2d.row(0));
    if (print) printposterior({{"tau2", tau2bar}}, T, {});

    arma::rowvec ow, ord(m);
    scaledprior(P, T.lambar, B0inv, B0invb0);

    // reduced run 1: lambda at lambar, ordinate of tau2 at tau2bar
    for (int t = 0; t < m; ++t) {
        reweight(tau2);
        beta = betadrawcross(Xy, n, XX, k, tau2, B0invb0, B0inv, T.betabar, 0, lnord);
        residual(W.col(k), W.head_cols(k), beta, e);
        tau2 = s2reggen_(e, n, nu0, d0, nu1, d1);
        ord(t) = pdfig1_(tau2bar, nu1 / 2.0, d1 / 2.0);
    }
    const double pdftau2 = pdfavg_(ord, ow);
    T.O.row(1) = ow;

    // reduced run 2: tau2 at tau2bar as well, ordinate of beta at betabar
    for (int t = 0; t < m; ++t) {
        reweight(tau2bar);
        beta = betadrawcross(Xy, n, XX, k, tau2bar, B0invb0, B0inv, T.betabar, 1, lnord);
        ord(t) = lnord;
    }
    const double pdfb = pdfavg_(ord, ow);
    T.O.row(2) = ow;
    T.O.shed_row(0);

    vekreg r = runresult(T, std::move(betad), std::move(L.lamd), std::move(B0inv), P, nu0, d0);
    r.tau2 = std::move(tau2d);
    r.s2 = std::move(s2d);
    r.loglik = likregt_(y, B, T.betabar, tau2bar, nu);
    r.priortau2 = pdfig1_(tau2bar, nu0 / 2.0, d0 / 2.0);
    r.pdftau2 = pdftau2;
    r.pdfb = pdfb;
    lamstbar = T.lamstbar;
    return r;
}

}  // namespace

vekreg tregnufixedlamk0_(const arma::vec& y, const arma::mat& V0, const arma::mat& W,
                         const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                         const arma::vec& pmean, double tau2mean, double tau2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m) {
    checkrun("tregnufixedlamk0_", nu, n0, m);
    const vekreg S = makebasisdatOU_(V0, W, nknots, knottype, pmean);
    const blockprior P(static_cast<int>(S.B.n_cols), S.beta0r_, S.beta0f, S.A0inv_, S.L0pf_,
                       S.bsizes, lamstmean, lamstsd, cvec);
    arma::vec lamstbar;
    vekreg r = tgibbsrun(y, S.B, P, tau2mean, tau2sd, nu, n0, m, true, lamstbar);
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    return r;
}

vekreg tregnufixedlam2_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::mat& A0inv_, const arma::field<arma::mat>&,
                        const arma::field<arma::mat>& A0invf, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m) {
    checkrun("tregnufixedlam2_", nu, n0, m);
    const arma::mat &A1 = A0invf(0), &A2 = A0invf(1);
    const arma::uword k1 = A1.n_cols, k2 = A2.n_cols;
    // the two smoothed blocks as a block prior of two blocks; makeB0inv_
    // leaves the coefficients past them at the precision of A0inv_
    const arma::Col<int> bsizes{static_cast<int>(k1), static_cast<int>(k2)};
    arma::field<arma::vec> beta0f(2);
    beta0f(0) = beta0r_.rows(0, k1 - 1);
    beta0f(1) = beta0r_.rows(k1, k1 + k2 - 1);
    arma::field<arma::mat> L0pf_(2);
    L0pf_(0) = arma::chol(A1);
    L0pf_(1) = arma::chol(A2);
    const blockprior P(static_cast<int>(B.n_cols), beta0r_, beta0f, A0inv_, L0pf_, bsizes,
                       lamstmean, lamstsd, cvec);

    arma::vec lamstbar;
    vekreg r = tgibbsrun(y, B, P, tau2mean, tau2sd, nu, n0, m, false, lamstbar);
    r.lambar1 = r.lambar(0);
    r.lambar2 = r.lambar(1);
    r.priorlamst1 = pdfg1_(lamstbar(0), r.lamstnu0(0) / 2.0, r.lamstd0(0) / 2.0);
    r.priorlamst2 = pdfg1_(lamstbar(1), r.lamstnu0(1) / 2.0, r.lamstd0(1) / 2.0);
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst1 + r.priorlamst2 + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    // the per-block members replace the vector ones, and pdflamst is not kept
    r.lambar.reset();
    r.priorlamst = r.pdflamst = r.nu0 = r.d0 = vekreg::unset;
    return r;
}
