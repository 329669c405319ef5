// Additive-model problems for the sampler tests: data made in R, the basis
// built by makebasisdatOU_, and runs replayable from an R seed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basis/basis.h"
#include "close.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "replay.h"
#include "rsession.h"
#include "semipar/semipar.h"

// The data of the stand-alone mixture samplers and the fixed prior
// N(b0, B0) on the columns of their own design.
struct Design {
    arma::vec y;
    arma::mat X, Z;
    arma::Col<int> nknots, knottype;
    arma::vec b0;
    arma::mat B0;
};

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

// n observations with covariates on large ranges: an intercept and smooth
// functions of z1 on [0, 500] and z2 on [-2e4, 2e4]; the error sd is sd0
// in the first tau rows and sd1 after them.
inline Problem wide_problem(int n, int seed, int tau, double sd0, double sd1) {
    return make_problem("set.seed(" + std::to_string(seed) + "); n <- " + std::to_string(n) +
                            "; z1 <- runif(n, 0, 500); z2 <- runif(n, -2e4, 2e4);"
                            "sdv <- rep(c(" + std::to_string(sd0) + ", " + std::to_string(sd1) +
                            "), c(" + std::to_string(tau) + ", n - " + std::to_string(tau) +
                            "));"
                            "yt <- 1 + sin(2 * pi * z1 / 500) + (z2 / 2e4)^2 + rnorm(n, sd = sdv)",
                        "yt", "matrix(1, n, 1)", "cbind(z1, z2)", {5, 4},
                        {1.0, 0.0, 0.0, 0.0, 0.0});
}

// The problem without its linear block (block 0): the design and prior of
// its smooth functions alone, in the same vekreg members.
inline Problem smooth_only(const Problem& p) {
    const vekreg& S = p.S;
    const arma::uword s0 = S.bsizes(0), k = S.B.n_cols, J = S.bsizes.n_elem;
    Problem q;
    q.y = p.y;
    q.s2mean = p.s2mean;
    q.s2sd = p.s2sd;
    q.S.B = S.B.cols(s0, k - 1);
    q.S.beta0r_ = S.beta0r_.rows(s0, k - 1);
    q.S.A0inv_ = S.A0inv_.submat(s0, s0, k - 1, k - 1);
    q.S.bsizes = S.bsizes.rows(1, J - 1);
    for (arma::field<arma::mat>* f : {&q.S.A0invf, &q.S.L0pf_}) f->set_size(J - 1);
    q.S.beta0f.set_size(J - 1);
    for (arma::uword j = 1; j < J; ++j) {
        q.S.A0invf(j - 1) = S.A0invf(j);
        q.S.L0pf_(j - 1) = S.L0pf_(j);
        q.S.beta0f(j - 1) = S.beta0f(j);
    }
    q.lamstmean = p.lamstmean.rows(1, J - 1);
    q.lamstsd = p.lamstsd.rows(1, J - 1);
    q.c = p.c.rows(1, J - 1);
    return q;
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

inline vekreg run_conj(const Problem& p, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return gaussregclamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_, S.A0f,
                              S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean, p.lamstsd,
                              p.c, n0, m);
    });
}

// The two-block conjugate sampler on a problem of two smooth blocks.
inline vekreg run_conj2(const Problem& p, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return gaussregclam2_(p.y, S.B, S.beta0r_, S.A0inv_, S.A0f, S.A0invf, p.s2mean,
                              p.s2sd, p.lamstmean, p.lamstsd, p.c, n0, m);
    });
}

inline vekreg run_gauss2(const Problem& p, int tau, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return gaussregnclamk1_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                S.A0f, S.L0pf_, S.bsizes, p.s2mean, p.s2sd, tau, p.lamstmean,
                                p.lamstsd, p.c, n0, m);
    });
}

inline vekreg run_t2(const Problem& p, int tau, double nu, int n0, int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return tregnufixedlamk1_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, S.A0invf, S.A0_,
                                 S.A0f, S.L0pf_, S.bsizes, p.s2mean, p.s2sd, tau, p.lamstmean,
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
    EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-8);
    EXPECT_CLOSE(r.s2, rtest::mat("t(ref$s2)"), 1e-8);
    EXPECT_CLOSE(r.lam, rtest::mat("ref$lam"), 1e-8);
    EXPECT_CLOSE(r.lambar, rtest::vec("ref$lambar"), 1e-8);
    EXPECT_CLOSE(r.B0invbar, rtest::mat("ref$B0invbar"), 1e-8);
    for (const auto& [name, value] : terms)
        EXPECT_NEAR(value, rtest::num("ref$" + name), 1e-8) << name;
    EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-10);
    EXPECT_EQ(next, rtest::num("ref$next_normal"));
}
