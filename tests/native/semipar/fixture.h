// Additive-model problems for the sampler tests: data made in R, the basis
// built by makebasisdatOU_, and runs replayable from an R seed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "replay.h"
#include "rsession.h"
#include "semipar/semipar.h"

struct Problem {
    arma::vec y;
    vekreg S;
    double s2mean = 0.5, s2sd = 1.0;
    arma::vec lamstmean, lamstsd, c;
};

// y, V0 (linear block) and W (smooth columns) are R expressions evaluated
// after `data` (R code that may set a seed and define variables).
inline Problem make_problem(const std::string& data, const std::string& y, const std::string& V0,
                            const std::string& W, const arma::Col<int>& nknots,
                            const arma::vec& pmean) {
    rtest::eval(data);
    Problem p;
    p.y = rtest::vec(y);
    p.S = makebasisdatOU_(rtest::mat(V0), rtest::mat(W), nknots,
                          arma::Col<int>(nknots.n_elem, arma::fill::zeros), pmean);
    const arma::uword J = p.S.bsizes.n_elem;
    p.lamstmean = arma::linspace(1.0, 2.0, J);
    p.lamstsd = arma::vec(J).fill(2.0);
    p.c = arma::linspace(1.0, 0.5, J);
    return p;
}

// The tiny problem of the replay tests: n = 30, an intercept and two smooth
// covariates.
inline Problem tiny_problem() {
    return make_problem(
        "set.seed(17); n <- 30; z1 <- runif(n); z2 <- runif(n, -1, 1);"
        "yt <- 1 + sin(2 * pi * z1) + z2^2 + rnorm(n, sd = 0.3)",
        "yt", "matrix(1, n, 1)", "cbind(z1, z2)", {6, 5}, {1.0, 0.0, 0.0, 0.0, 0.0});
}

// Makes the problem's inputs visible to R under the reference's names.
inline void export_problem(const Problem& p) {
    rtest::assign("y", Rcpp::wrap(p.y));
    rtest::assign("B", Rcpp::wrap(p.S.B));
    rtest::assign("b0", Rcpp::wrap(p.S.beta0r_));
    rtest::assign("b0f", Rcpp::wrap(p.S.beta0f));
    rtest::assign("P0", Rcpp::wrap(p.S.A0inv_));
    rtest::assign("L0f", Rcpp::wrap(p.S.L0pf_));
    rtest::assign("bs", Rcpp::wrap(p.S.bsizes));
    rtest::assign("s2m", Rcpp::wrap(p.s2mean));
    rtest::assign("s2sd", Rcpp::wrap(p.s2sd));
    rtest::assign("lm", Rcpp::wrap(p.lamstmean));
    rtest::assign("lsd", Rcpp::wrap(p.lamstsd));
    rtest::assign("cc", Rcpp::wrap(p.c));
    rtest::eval("y <- drop(y); b0 <- drop(b0); bs <- drop(bs); lm <- drop(lm); "
                "lsd <- drop(lsd); cc <- drop(cc); b0f <- lapply(b0f, drop)");
}

inline vekreg run_gauss(const Problem& p, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return gaussregnclamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                               S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean, p.lamstsd,
                               p.c, n0, m);
    });
}

inline vekreg run_t(const Problem& p, double nu, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return tregnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                S.A0f, S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                p.lamstsd, p.c, nu, n0, m);
    });
}

inline vekreg run_mh(const Problem& p, double nu, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return tregnufixedlamkMH_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                  S.A0f, S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                  p.lamstsd, p.c, nu, n0, m);
    });
}

// The text a t run prints when its 21st kept sweep is the 15000th sweep and
// c = 1 (so lambda = lambda*): that sweep's progress block, then the
// posterior means.
inline std::string tprogress(const vekreg& r) {
    std::ostringstream want;
    const arma::vec lam = r.lam.col(20);
    want << "this is g15000\nthis is tau2\n" << r.tau2(0, 20) << "\nthis is lamst1\n"
         << lam.t() << "\nthis is lam1\n" << lam.t() << "\n****************\n";
    want << "POSTERIOR MEAN\ntau2\n" << arma::mean(r.tau2.row(0)) << "\nlambast\n"
         << r.lambar.t() << "\nlambda\n" << r.lambar.t() << "\n****************\n";
    return want.str();
}

// Compares a run with the R reference run `ref` made after the same seed:
// the draws, the named terms, the standard error of the reference's
// ordinate rows, and `next`, the normal drawn right after the run (the
// same position in R's stream).
inline void expect_replayed(const vekreg& r, double next,
                            const std::vector<std::pair<std::string, double>>& terms) {
    EXPECT_TRUE(close(r.beta, rtest::mat("ref$beta"), 1e-8));
    EXPECT_TRUE(close(r.s2, rtest::mat("t(ref$s2)"), 1e-8));
    EXPECT_TRUE(close(r.lam, rtest::mat("ref$lam"), 1e-8));
    EXPECT_TRUE(close(r.lambar, rtest::vec("ref$lambar"), 1e-8));
    EXPECT_TRUE(close(r.B0invbar, rtest::mat("ref$B0invbar"), 1e-8));
    for (const auto& [name, value] : terms)
        EXPECT_NEAR(value, rtest::num("ref$" + name), 1e-8) << name;
    EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-10);
    EXPECT_EQ(next, rtest::num("ref$next_normal"));
}
