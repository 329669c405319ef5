#include "entry/est0.h"
#include "entry/args.h"
#include "entry/frame.h"
#include "entry/results.h"
#include "rdata/rdata.h"
#include "semipar/semipar.h"
#include "toolkit/toolkit.h"

#include <string>

SEXP kelvorantisest0(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                     SEXP lamstsd, SEXP cvec, SEXP s2mean, SEXP s2sd, SEXP model, SEXP nu,
                     double kappa, double alphamean, double alphasd, SEXP n0, SEXP m) {
    static SEXP stopsym = Rf_install("stop");
    return rframe_(stopsym, [&]() -> SEXP {
        arma::mat V0m, Wm;
        arma::Col<int> knots;
        arma::vec pmeanv, lamstmeanv, lamstsdv, c;
        const arma::vec yv = additiveargs_(y, V0, W, nknots, pmean, lamstmean, lamstsd, cvec,
                                           V0m, Wm, knots, pmeanv, lamstmeanv, lamstsdv, c);
        const double s2meanv = rtodouble_(s2mean), s2sdv = rtodouble_(s2sd);
        const std::string name = rtostring_(model);
        const int burnin = rtoint_(n0), kept = rtoint_(m);
        checksweeps_(burnin, kept, 16, 17);
        checkblocklengths_(lamstmeanv, lamstsdv, c, Wm.n_cols + 1);
        checkknots_(knots, Wm.n_cols);

        const vekreg S = additivebasis_(V0m, Wm, knots, pmeanv);
        const Rcpp::List datls = datls_(y, V0m, Wm, S, true);

        // Only the Gaussian sampler has the error variance's prior and
        // ordinate terms, and only "t" degrees of freedom.
        const bool gaussian = name == "gaussian";
        double nuv = NA_REAL;
        vekreg R;
        if (gaussian) {
            say_(" fitting Gaussian model ...");
            R = gaussregnclamk_(yv, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                S.L0pf_, S.bsizes, s2meanv, s2sdv, lamstmeanv, lamstsdv, c,
                                burnin, kept);
        } else if (name == "t") {
            say_(" fitting student-tmodel ...");
            nuv = rtodouble_(nu);
            R = tregnufixedlamk_(yv, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                                 S.L0pf_, S.bsizes, s2meanv, s2sdv, lamstmeanv, lamstsdv, c, nuv,
                                 burnin, kept);
        } else {
            say_(" fitting DPM tmodel ...");
            R = dpmmuis2ireglamk_(yv, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                  S.A0f, S.L0pf_, S.bsizes, kappa, s2meanv, s2sdv, lamstmeanv,
                                  lamstsdv, c, alphamean, alphasd, burnin, kept);
        }
        say_(" processing sampled output...");

        const Rcpp::List logmargls = scalarls_(
            {"nu", "logmarg", "loglik", "priors2", "priorbeta", "priorlamst", "pdfb", "pdfs2",
             "pdflamst", "nse"},
            {nuv, R.logmarg, R.loglik, gaussian ? R.priors2 : NA_REAL, R.priorbeta,
             R.priorlamst, R.pdfb, gaussian ? R.pdfs2 : NA_REAL, R.pdflamst, R.nse});
        const std::vector<std::string> names = {"beta", "s2", "lam"};
        arma::field<arma::mat> draws(3);
        draws(0) = R.beta;
        draws(1) = R.s2;
        draws(2) = R.lam;
        const Rcpp::List thetasummaryls = thetasummaryls_(names, draws);
        const Rcpp::List thetamls = thetamls_(names, draws);
        const int n = static_cast<int>(yv.n_rows);
        const Rcpp::List datintls = datintls_(n, burnin, kept);
        const Rcpp::List datgls = datgls_(Wm, S, R.beta, n);

        const arma::mat lam = lamprior_(R.lamstnu0, R.lamstd0, c);
        using Rcpp::Named;
        const Rcpp::List priormsdls = Rcpp::List::create(
            Named("beta") = nummatwithcolnames0_(betaprior_(S, lam.col(0))),
            Named("s2") = nummatwithcolnames0_(cbind_(s2meanv, s2sdv)),
            Named("lam") = nummatwithcolnames0_(lam), Named("beta0r_") = S.beta0r_,
            Named("A0_") = S.A0_, Named("A0inv_") = S.A0inv_);
        return kelvorantisls_(datls, datintls, datgls, thetasummaryls, thetamls, priormsdls,
                              logmargls);
    });
}
