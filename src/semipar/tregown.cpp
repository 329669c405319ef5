#include "semipar/tregown.h"

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "semipar/chain.h"
#include "semipar/tgibbs.h"
#include "toolkit/argchecks.h"
#include "updates/updates.h"

namespace {

void checkrun(const char* who, double nu, int n0, int m) {
    checknsesweeps(who, n0, m);
    checkdf(who, nu);
}

// The least-squares start (nothing drawn) and the run; the standard error
// counts the tau2 and beta ordinates only.
vekreg ownrun(const char* who, const arma::vec& y, const arma::mat& B, const blockprior& P,
              double tau2mean, double tau2sd, double nu, int n0, int m, bool progress,
              arma::vec& lamstbar) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    checkobservations(who, n, k);
    arma::vec beta = arma::solve(B, y), e;
    residual(y, B, beta, e);
    const double tau2 = arma::dot(e, e) / (n - k);
    double nu0;
    const double d0 = paramig_(tau2mean, tau2sd, nu0);
    return tgibbs(y, B, P, nu0, d0, nu, n0, m, std::move(beta), tau2, {progress, false, false},
                  lamstbar);
}

}  // namespace

vekreg tregnufixedlamk0_(const arma::vec& y, const arma::mat& V0, const arma::mat& W,
                         const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                         const arma::vec& pmean, double tau2mean, double tau2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m) {
    checkrun("tregnufixedlamk0_", nu, n0, m);
    const char* who = "tregnufixedlamk0_";
    checkfinite(argname(who, "y", 1), y);
    checkfinite(argname(who, "V0", 2), V0);
    checkfinite(argname(who, "W", 3), W);
    checkfinite(argname(who, "pmean", 6), pmean);
    checkgammaprior({who, "lamstmean", "lamstsd", 9}, lamstmean, lamstsd);
    checkpositive(argname(who, "cvec", 11), cvec);
    checkvarprior({who, "tau2mean", "tau2sd", 7}, tau2mean, tau2sd);
    const vekreg S = makebasisdatOU_(V0, W, nknots, knottype, pmean);
    const blockprior P(static_cast<int>(S.B.n_cols), S.beta0r_, S.beta0f, S.A0inv_, S.L0pf_,
                       S.bsizes, lamstmean, lamstsd, cvec);
    arma::vec lamstbar;
    vekreg r =
        ownrun("tregnufixedlamk0_", y, S.B, P, tau2mean, tau2sd, nu, n0, m, true, lamstbar);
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
    const char* who = "tregnufixedlam2_";
    checkfinite(argname(who, "y", 1), y);
    checkfinite(argname(who, "B", 2), B);
    checkfinite(argname(who, "beta0r_", 3), beta0r_);
    checkfinite(argname(who, "A0inv_", 4), A0inv_);
    checkfinite(argname(who, "A0invf", 6), A0invf);
    checkgammaprior({who, "lamstmean", "lamstsd", 9}, lamstmean, lamstsd);
    checkpositive(argname(who, "cvec", 11), cvec);
    checkvarprior({who, "tau2mean", "tau2sd", 7}, tau2mean, tau2sd);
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
    vekreg r = ownrun("tregnufixedlam2_", y, B, P, tau2mean, tau2sd, nu, n0, m, false, lamstbar);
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
