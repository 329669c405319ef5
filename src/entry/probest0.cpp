/*
 * Runs the binary-response fit in one closure under rframe: arguments are converted and checked,
 * the basis S is built, the probit or t-link sampler is run on it, and fitlist packs the result.
 * The memory check sits between basis and sampler, since it needs the sizes of S and has to refuse
 * before draws are allocated.
 */
#include "entry/probest0.h"
#include "entry/args.h"
#include "entry/frame.h"
#include "entry/results.h"
#include "rdata/rdata.h"
#include "semipar/semipar.h"
#include "toolkit/argchecks.h"
#include "toolkit/scalechecks.h"
#include "toolkit/progress.h"

#include <string>
#include <utility>

SEXP kelvorantisprobest0(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                         SEXP lamstsd, SEXP cvec, SEXP model, SEXP nu, SEXP n0, SEXP m) {
    static SEXP stopsym = Rf_install("stop");
    return kv::rframe(stopsym, [&]() -> SEXP {
        const kv::additivedata d =
            kv::additiveargs(y, V0, W, nknots, pmean, lamstmean, lamstsd, cvec);
        const std::string name = rtostring_(model);
        const int burnin = rtoint_(n0), kept = rtoint_(m);
        kv::checkbinary(kv::argname("y", 1), d.y);
        // the probit has no degrees of freedom; the t link reads them first
        double nuv = NA_REAL;
        // Any name but "gaussian" selects the t link. The two tests of name further down must
        // agree with this one, or the t-link sampler would receive nu as NA.
        if (name != "gaussian") {
            nuv = rtodouble_(nu);
            kv::checklinkdf(kv::argname("nu", 10), nuv);
        }
        const vekreg S = kv::additivebasis(d, burnin, kept, 11, 12);
        // Neither link has error-variance draws, so fitmemory counts k + J rows per sweep: 14
        // coefficients in 3 blocks make 17.
        kv::checkfitmemory(kept, 12,
                           kv::additiveshape(d, S, name == "gaussian" ? kv::fitmodel::probit
                                                                      : kv::fitmodel::tlink));
        const Rcpp::List datls = kv::datlist(y, d.V0, d.W, S, false);

        vekreg R;
        if (name == "gaussian") {
            kv::printitem(" fitting probit non-parametric model ...");
            R = binprobnufixedlamk_(d.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                    S.A0f, S.L0pf_, S.bsizes, d.lamstmean, d.lamstsd, d.c, burnin,
                                    kept);
        } else {
            kv::printitem(" fitting t-link probit non-parametric model ...");
            R = tbinprobnufixedlamk_(d.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                     S.A0f, S.L0pf_, S.bsizes, d.lamstmean, d.lamstsd, d.c, nuv,
                                     burnin, kept);
        }
        kv::printitem(" processing sampled output...");

        const Rcpp::List logmargls = kv::scalarlist(
            {"nu", "logmarg", "loglik", "priorbeta", "priorlamst", "pdfb", "pdflamst", "nse"},
            {nuv, R.logmarg, R.loglik, R.priorbeta, R.priorlamst, R.pdfb, R.pdflamst, R.nse});
        // beta must stay first: fitlist computes the function estimates from the first draws
        // matrix.
        arma::field<arma::mat> draws(2);
        draws(0) = std::move(R.beta);
        draws(1) = std::move(R.lam);
        // The empty matrix stands for the absent variance prior and keeps "s2" out of the prior
        // tables.
        return kv::fitlist(datls, logmargls, {"beta", "lam"}, std::move(draws), d.W, S, R, d.c,
                           arma::mat(), static_cast<int>(d.y.n_rows), burnin, kept);
    });
}
