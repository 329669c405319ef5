/*
 * Checks the arguments, builds the block prior and a starting point, and leaves all sampling to
 * kv::tgibbs. What remains here is to combine the returned log terms into logmarg.
 */
#include "semipar/treg.h"

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "semipar/additiverun.h"
#include "semipar/tgibbs.h"
#include "toolkit/argchecks.h"
#include "updates/updates.h"

vekreg tregnufixedlamk_(const arma::vec& y, const arma::mat& B, const arma::vec& beta0r_,
                        const arma::field<arma::vec>& beta0f, const arma::mat& A0inv_,
                        const arma::field<arma::mat>&, const arma::mat&,
                        const arma::field<arma::mat>&, const arma::field<arma::mat>& L0pf_,
                        const arma::Col<int>& bsizes, double tau2mean, double tau2sd,
                        const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, double nu, int n0, int m) {
    kv::checknsesweeps("tregnufixedlamk_", n0, m);
    kv::checkdfpositive("tregnufixedlamk_", nu);
    kv::checkadditive("tregnufixedlamk_", {y, B, beta0r_, beta0f, A0inv_, L0pf_, bsizes},
                      lamstmean, lamstsd, cvec, 13);
    kv::checkvarprior({"tregnufixedlamk_", "tau2mean", "tau2sd", 11}, tau2mean, tau2sd);
    const int k = static_cast<int>(B.n_cols);

    const kv::blockprior P(k, beta0r_, beta0f, A0inv_, L0pf_, bsizes, lamstmean, lamstsd, cvec);
    double nu0;
    const double d0 = paramig_(tau2mean, tau2sd, nu0);
    // The start is a draw from the conjugate model with normal errors; its s2 serves as the first
    // tau2. V is not const so that its beta can be moved out.
    vekreg V = kv::conjugatestart(P, y, B, nu0, d0);
    kv::runtail tail;
    // The default form keeps the progress output and counts the lambda* ordinate in the standard
    // error.
    vekreg r = kv::tgibbs(y, B, P, nu0, d0, nu, n0, m, std::move(V.betadraw), V.s2draw,
                          kv::tgibbsform(), tail);
    // With loglik -80, priors -6, -2, -1 and ordinates 3, 2, 4 this is -89 - 9 = -98.
    r.logmarg = r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                (r.pdflamst + r.pdftau2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.loglik, r.priorbeta, r.priorlamst, r.priortau2,
                                           -r.pdflamst, -r.pdftau2, -r.pdfb});
    return r;
}
