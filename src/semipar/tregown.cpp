/*
 * Fits the additive model with Student-t errors by Gibbs sampling, either on a design built from
 * covariate data or on a ready-made one with two smoothed blocks. Both entry points check their
 * arguments, form a block prior and hand over to ownrun, which finds the starting values and calls
 * the shared sampler. The log marginal likelihood is summed afterwards from terms in the returned
 * record, so that step has to follow the run.
 */
#include "semipar/tregown.h"

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "semipar/tgibbs.h"
#include "toolkit/argchecks.h"
#include "toolkit/scalechecks.h"
#include "updates/updates.h"

namespace {

void checkrun(const char* who, double nu, int n0, int m) {
    kv::checknsesweeps(who, n0, m);
    kv::checkdfpositive(who, nu);
}

// The least-squares start (nothing drawn) and the run; the standard error
// counts the tau2 and beta ordinates only.
vekreg ownrun(const char* who, const arma::vec& y, const arma::mat& B, const kv::blockprior& P,
              double tau2mean, double tau2sd, double nu, int n0, int m, bool progress,
              kv::runtail& tail) {
    const int n = static_cast<int>(y.n_elem), k = static_cast<int>(B.n_cols);
    // Must come before the solve and the starting variance, whose divisor is n - k: 10
    // observations with 10 coefficients would make it zero.
    kv::checkobservations(who, n, k);
    // the least-squares fit, its residual formed in place
    arma::vec beta = arma::solve(B, y), e;
    kv::residual(y, B, beta, e);
    // e'e / (n - k): a residual sum of squares of 12 with n = 10 and k = 4 starts tau2 at 2.
    const double tau2 = kv::startvariance(e, B.n_cols);
    double nu0;
    // paramig_ returns d0 and writes nu0 through its last argument, so it has to run before tgibbs
    // is given the two.
    const double d0 = paramig_(tau2mean, tau2sd, nu0);
    kv::tgibbsform form;
    form.progress = progress;
    form.ordinates = false;
    form.lamstnse = false;
    return kv::tgibbs(y, B, P, nu0, d0, nu, n0, m, std::move(beta), tau2, form, tail);
}

}  // namespace

vekreg tregnufixedlamk0_(const arma::vec& y, const arma::mat& V0, const arma::mat& W,
                         const arma::Col<int>& nknots, const arma::Col<int>& knottype,
                         const arma::vec& pmean, double tau2mean, double tau2sd,
                         const arma::vec& lamstmean, const arma::vec& lamstsd,
                         const arma::vec& cvec, double nu, int n0, int m) {
    checkrun("tregnufixedlamk0_", nu, n0, m);
    const char* who = "tregnufixedlamk0_";
    const kv::additiveinput data{who, y, V0, W, nknots, &knottype, pmean, 6};
    kv::checkadditiveinput(data);
    // One block per column of W plus one: three columns need vectors of length 4. Lengths are
    // settled before checkgammaprior, which pairs means and sds only up to the shorter vector.
    kv::checkblocklengths(who, lamstmean, lamstsd, cvec, W.n_cols + 1, 9);
    kv::checkgammaprior({who, "lamstmean", "lamstsd", 9}, lamstmean, lamstsd);
    kv::checkpositive(kv::argname(who, "cvec", 11), cvec);
    kv::checkvarprior({who, "tau2mean", "tau2sd", 7}, tau2mean, tau2sd);
    const vekreg S = kv::namedbasis(data);
    const kv::blockprior P(static_cast<int>(S.B.n_cols), S.beta0r_, S.beta0f, S.A0inv_, S.L0pf_,
                           S.bsizes, lamstmean, lamstsd, cvec);
    kv::runtail tail;
    vekreg r = ownrun("tregnufixedlamk0_", y, S.B, P, tau2mean, tau2sd, nu, n0, m, true, tail);
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    // Takes the plain sum and the same terms again, ordinates negated; a term added to one list
    // has to be added to the other.
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priortau2,
                                           -r.pdflamst, -r.pdftau2, -r.pdfb});
    return r;
}

vekreg tregnufixedlam2_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::mat& A0inv_, const arma::field<arma::mat>&,
                        const arma::field<arma::mat>& A0invf, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m) {
    checkrun("tregnufixedlam2_", nu, n0, m);
    const char* who = "tregnufixedlam2_";
    kv::checkfinite(kv::argname(who, "y", 1), y);
    kv::checkfinite(kv::argname(who, "B", 2), B);
    kv::checkfinite(kv::argname(who, "beta0r_", 3), beta0r_);
    kv::checkfinite(kv::argname(who, "A0inv_", 4), A0inv_);
    kv::checkfinite(kv::argname(who, "A0invf", 6), A0invf);
    kv::checkgammaprior({who, "lamstmean", "lamstsd", 9}, lamstmean, lamstsd);
    kv::checkpositive(kv::argname(who, "cvec", 11), cvec);
    kv::checkvarprior({who, "tau2mean", "tau2sd", 7}, tau2mean, tau2sd);
    kv::checktwoblocks(who, y, B, A0invf, "A0invf", 6, true);
    const kv::twoblocks blocks(beta0r_, A0invf);
    const kv::blockprior P(static_cast<int>(B.n_cols), beta0r_, blocks.beta0f, A0inv_,
                           blocks.L0pf_, blocks.bsizes, lamstmean, lamstsd, cvec);

    kv::runtail tail;
    vekreg r = ownrun("tregnufixedlam2_", y, B, P, tau2mean, tau2sd, nu, n0, m, false, tail);
    // Comes before the sum, which reads priorlamst1 and priorlamst2 where tregnufixedlamk0_ reads
    // a single priorlamst.
    kv::twoblockmembers(r, tail);
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst1 + r.priorlamst2 + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst1, r.priorlamst2,
                                           r.priortau2, -r.pdflamst, -r.pdftau2, -r.pdfb});
    // Cleared only here, because both sums above still subtract it.
    r.pdflamst = vekreg::unset;  // not kept
    return r;
}
