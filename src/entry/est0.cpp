/*
 * Converts and checks R's arguments, builds the basis, runs one of three samplers and packs its
 * draws into a list, all in one closure run by rframe, so that an exception from any step goes
 * through that frame. The memory check has to follow the basis S, whose sizes it needs, and
 * precede the sampler. The converted data d and S feed the sampler; its result R carries the
 * draws, moved out at the end, and the likelihood terms.
 */
#include "entry/est0.h"
#include "entry/args.h"
#include "entry/frame.h"
#include "entry/results.h"
#include "rdata/rdata.h"
#include "semipar/semipar.h"
#include "toolkit/argchecks.h"
#include "toolkit/scalechecks.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <string>
#include <utility>

SEXP kelvorantisest0(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                     SEXP lamstsd, SEXP cvec, SEXP s2mean, SEXP s2sd, SEXP model, SEXP nu,
                     double kappa, double alphamean, double alphasd, SEXP n0, SEXP m) {
    static SEXP stopsym = Rf_install("stop");
    return kv::rframe(stopsym, [&]() -> SEXP {
        const kv::additivedata d =
            kv::additiveargs(y, V0, W, nknots, pmean, lamstmean, lamstsd, cvec);
        const double s2meanv = rtodouble_(s2mean), s2sdv = rtodouble_(s2sd);
        const std::string name = rtostring_(model);
        // A value that does not fit an int becomes R's integer NA here and is refused later, in
        // additivebasis.
        const int burnin = rtoint_(n0), kept = rtoint_(m);
        // 9 is the position of s2mean in the signature above, as 12 is that of nu; messages name
        // these positions, so moving an argument means renumbering.
        kv::checkvarprior({nullptr, "s2mean", "s2sd", 9}, s2meanv, s2sdv);
        kv::checkvarscale({nullptr, "s2mean", "s2sd", 9}, s2meanv, s2sdv);
        const bool gaussian = name == "gaussian", student = name == "t";
        // The match is exact: "Gaussian" with a capital selects the mixture, and its kappa and
        // alpha priors are checked.
        if (!gaussian && !student) {
            kv::checkpositive(kv::argname("kappa", 13), kappa);
            kv::checkkappa(kv::argname("kappa", 13), kappa);
            kv::checkalphaprior({nullptr, "alphamean", "alphasd", 14}, alphamean, alphasd);
        }
        // only "t" reads nu, and converts it before anything is printed
        double nuv = NA_REAL;
        if (student) {
            nuv = rtodouble_(nu);
            kv::checkdfabovetwo(12, nuv);
            kv::checkerrordf(kv::argname("nu", 12), nuv);
        }

        const vekreg S = kv::additivebasis(d, burnin, kept, 16, 17);
        // The scale tested is the larger of y's uncentred mean square and s2mean: y = (3, 4) and
        // s2mean = 1 give max(12.5, 1) = 12.5.
        if (student)
            kv::checktvariance(kv::argname("nu", 12), nuv,
                               std::max(arma::dot(d.y, d.y) / static_cast<double>(d.y.n_elem),
                                        s2meanv));
        // The model named here must be the one fitted below: it sets the error-variance rows
        // counted per sweep, k for the mixture and 1 for the other two.
        kv::checkfitmemory(kept, 17, kv::additiveshape(d, S, gaussian  ? kv::fitmodel::gaussian
                                                             : student ? kv::fitmodel::t
                                                                       : kv::fitmodel::dpm));
        const Rcpp::List datls = kv::datlist(y, d.V0, d.W, S, true);

        // Only the Gaussian sampler has the error variance's prior and
        // ordinate terms, and only "t" degrees of freedom.
        vekreg R;
        if (gaussian) {
            kv::printitem(" fitting Gaussian model ...");
            R = gaussregnclamk_(d.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                S.L0pf_, S.bsizes, s2meanv, s2sdv, d.lamstmean, d.lamstsd, d.c,
                                burnin, kept);
        } else if (student) {
            kv::printitem(" fitting student-tmodel ...");
            R = tregnufixedlamk_(d.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                 S.L0pf_, S.bsizes, s2meanv, s2sdv, d.lamstmean, d.lamstsd, d.c,
                                 nuv, burnin, kept);
        } else {
            kv::printitem(" fitting DPM tmodel ...");
            // kappa comes before s2mean here; as these are doubles, a swap would compile
            // unnoticed.
            R = dpmmuis2ireglamk_(d.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                  S.A0f, S.L0pf_, S.bsizes, kappa, s2meanv, s2sdv, d.lamstmean,
                                  d.lamstsd, d.c, alphamean, alphasd, burnin, kept);
        }
        kv::printitem(" processing sampled output...");

        const Rcpp::List logmargls = kv::scalarlist(
            {"nu", "logmarg", "loglik", "priors2", "priorbeta", "priorlamst", "pdfb", "pdfs2",
             "pdflamst", "nse"},
            {nuv, R.logmarg, R.loglik, gaussian ? R.priors2 : NA_REAL, R.priorbeta,
             R.priorlamst, R.pdfb, gaussian ? R.pdfs2 : NA_REAL, R.pdflamst, R.nse});
        // These members of R must not be read after the moves; fitlist takes the draws from the
        // field and the lambda* prior parameters from R.
        arma::field<arma::mat> draws(3);
        draws(0) = std::move(R.beta);
        draws(1) = std::move(R.s2);
        draws(2) = std::move(R.lam);
        return kv::fitlist(datls, logmargls, {"beta", "s2", "lam"}, std::move(draws), d.W, S, R,
                           d.c, cbind_(s2meanv, s2sdv), static_cast<int>(d.y.n_rows), burnin,
                           kept);
    });
}
