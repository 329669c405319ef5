#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "close.h"
#include "dpmscalereference.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"

namespace {

struct run {
    vekreg R;
    std::string out;
};

// tau = 0: the one-sample sampler; else the two regimes split at tau. The
// arguments that the samplers do not read are passed empty.
run dps(const Problem& p, int tau, double alphamean, double alphasd, double nu, int n0, int m,
        int seed) {
    run r;
    const capture c(&r.out);
    const arma::field<arma::mat> none;
    const arma::mat empty;
    r.R = seeded(seed, [&] {
        const vekreg& S = p.S;
        if (tau == 0)
            return dpmregnufixedlamk_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, none, empty, none,
                                      S.L0pf_, S.bsizes, p.s2mean, p.s2sd, p.lamstmean,
                                      p.lamstsd, p.c, alphamean, alphasd, nu, n0, m);
        return dpmregnufixedlamk1_(p.y, S.B, S.beta0r_, S.beta0f, S.A0inv_, none, empty, none,
                                   S.L0pf_, S.bsizes, p.s2mean, p.s2sd, tau, p.lamstmean,
                                   p.lamstsd, p.c, alphamean, alphasd, nu, n0, m);
    });
    return r;
}

// y = 1 + 0.5 x + sin(z) + e, n observations, z on a wide range, the errors
// e drawn by `errors`.
Problem additive(int seed, int n, const std::string& errors) {
    return make_problem("set.seed(" + std::to_string(seed) + "); n <- " + std::to_string(n) +
                            "; x <- runif(n); z <- runif(n, -20, 20)",
                        "1 + 0.5 * x + sin(z / 10) + " + errors, "cbind(1, x)", "cbind(z)", {8},
                        arma::vec(4, arma::fill::zeros));
}

}  // namespace

// Short runs (no progress blocks) of both samplers against their replay in
// R: every draw, the terms of the log marginal likelihood, the standard
// error and the next normal of the stream.
TEST(DpmScale, ReplaysInR) {
    define_dpmscale_reference();
    const Problem p = tiny_problem();
    export_problem(p);
    for (int tau : {0, 12}) {
        SCOPED_TRACE("tau " + std::to_string(tau));
        const run r = dps(p, tau, 2.0, 1.5, 5.0, 3, 25, 41);
        const double next = rndn_();
        rtest::eval("set.seed(41); ref <- dps_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, "
                    "lsd, cc, 2, 1.5, 5, 3, 25" +
                    std::string(tau ? ", tau = 12)" : ")"));
        const vekreg& R = r.R;
        EXPECT_CLOSE(R.tau2, rtest::mat("ref$tau2"), 1e-8);
        expect_replayed(R, next,
                        {{"loglik", R.loglik},
                         {"priorbeta", R.priorbeta},
                         {"priortau2", R.priortau2},
                         {"priorlamst", R.priorlamst},
                         {"pdflamst", R.pdflamst},
                         {"pdftau2", R.pdftau2},
                         {"pdfb", R.pdfb},
                         {"logmarg", R.logmarg}});
        EXPECT_EQ(R.nu0, rtest::num("priors(s2m, s2sd, lm, lsd)$nu0"));
        EXPECT_EQ(lines(r.out)[0], "POSTERIOR MEAN");
    }
}

// The progress blocks of both samplers (every 1000 sweeps from the first
// burn-in sweep; in the reduced runs as each sampler prints them), the
// closing lines, the stored variances, and the same output from the same
// seed.
TEST(DpmScale, ProgressAndResult) {
    const Problem p = tiny_problem();
    const int m = 1000;
    const double nu = 5.0;
    for (int tau : {0, 12}) {
        SCOPED_TRACE("tau " + std::to_string(tau));
        const run a = dps(p, tau, 1.0, 1.0, nu, 500, m, 19);
        const std::vector<std::string> v = lines(a.out);
        const long g = find(v, "this is g1000");
        EXPECT_EQ(find(v, "this is g500"), -1);
        EXPECT_EQ(find(v, "this is g1500"), -1);
        const long pm = find(v, "POSTERIOR MEAN");
        ASSERT_GT(pm, g);
        const long first = find(v, "this is g in first reduced run1000");
        const long second = find(v, "this is g in second reduced run1000");
        ASSERT_GT(second, pm);
        if (tau == 0) {
            expect_lines(v, g,
                         {{1, "this is tau2"},
                          {3, "this is lamst1"},
                          {6, "this is lam1"},
                          {9, "this is alpha"},
                          {11, "this is number of clusters"},
                          {13, "****************"}});
            EXPECT_GE(std::stoi(v[g + 12]), 1);
            expect_lines(v, pm,
                         {{1, "tau2"},
                          {3, "lambast"},
                          {6, "lambda"},
                          {9, "alpha"},
                          {11, "****************"},
                          {12, "this is g in second reduced run1000"}});
            EXPECT_EQ(first, -1);
            expect_lines(v, second,
                         {{1, "this is pdfalph"}, {3, "this is pdfb"}, {5, "****************"}});
        } else {
            expect_lines(v, g,
                         {{1, "this is tau20"},
                          {3, "this is tau21"},
                          {5, "this is lamst1"},
                          {8, "this is lam1"},
                          {11, "this is alpha0"},
                          {13, "this is number of clusters to the left of tau"},
                          {15, "this is alpha1"},
                          {17, "this is number of clusters to the right of tau"},
                          {19, "****************"}});
            expect_lines(v, pm,
                         {{1, "tau20"},
                          {3, "tau21"},
                          {5, "lambast"},
                          {8, "lambda"},
                          {11, "alpha0"},
                          {13, "alpha1"},
                          {15, "****************"},
                          {16, "this is g in first reduced run1000"}});
            expect_lines(v, first, {{1, "this is pdftau2"}, {3, "****************"}});
            expect_lines(v, second,
                         {{1, "this is pdfalph0"},
                          {3, "this is pdfalph1"},
                          {5, "this is pdfb"},
                          {7, "****************"}});
        }
        const long close_at = second + (tau == 0 ? 6 : 8);
        expect_lines(v, close_at,
                     {{0, "calculating log-likelihood ..."},
                      {1, "done "},
                      {2, "calculating marginal likelihood and various summaries "}});
        EXPECT_EQ(static_cast<long>(v.size()), close_at + 3);

        const vekreg& R = a.R;
        const arma::uword regimes = tau == 0 ? 1 : 2;
        EXPECT_EQ(arma::size(R.tau2), arma::size(regimes, m));
        EXPECT_CLOSE(R.s2, R.tau2 * nu / (nu - 2.0), 1e-14);
        EXPECT_CLOSE(R.lambar, arma::mean(R.lam, 1), 1e-14);
        EXPECT_GT(R.nse, 0.0);
        const run b = dps(p, tau, 1.0, 1.0, nu, 500, m, 19);
        EXPECT_EQ(b.out, a.out);
        EXPECT_EQ(b.R.logmarg, R.logmarg);
        // without a second moment of the errors the stored variance is +Inf,
        // never the negative tau2 nu / (nu - 2)
        for (const double heavy : {2.0, 1.5}) {
            const arma::mat s2 = dps(p, tau, 1.0, 1.0, heavy, 0, 25, 19).R.s2;
            EXPECT_SAME(s2, arma::mat(arma::size(s2), arma::fill::value(arma::datum::inf)))
                << heavy;
        }
    }
}

// Very large nu: the multipliers sit at 1 and the model is the Gaussian
// one, whose log marginal likelihood the scale mixture reproduces within
// its standard errors (alpha's prior and ordinate cancel); with t errors and
// a large concentration (nearly every observation its own cluster) it comes
// close to the t sampler's.
TEST(DpmScale, AgreesWithGaussianAndTSamplers) {
    struct Case {
        const char* errors;
        double nu, alphamean, alphasd, slack;
    };
    for (const Case& c : {Case{"rnorm(n, 0, 0.5)", 1e5, 1.0, 1.0, 0.0},
                          Case{"0.5 * rt(n, 4)", 4.0, 200.0, 20.0, 1.0}}) {
        SCOPED_TRACE(c.errors);
        const Problem p = additive(8, 100, c.errors);
        const run d = dps(p, 0, c.alphamean, c.alphasd, c.nu, 500, 2000, 81);
        const vekreg ref = quietly(
            [&] { return c.nu > 100 ? run_gauss(p, 500, 2000, 82) : run_t(p, c.nu, 500, 2000, 82); });
        EXPECT_LT(std::abs(d.R.logmarg - ref.logmarg), 4 * std::hypot(d.R.nse, ref.nse) + c.slack)
            << d.R.logmarg << " " << ref.logmarg << " nse " << d.R.nse << " " << ref.nse;
    }
}

// Two regimes with error sds 0.3 and 1: each scale's posterior covers its
// truth; with equal sds the two-regime fit puts both scales near the
// one-sample fit's and its log marginal likelihood is comparable.
TEST(DpmScale, TwoRegimesRecoverTheirScales) {
    const Problem p = additive(9, 200, "rnorm(n, 0, ifelse(seq_len(n) <= 100, 0.3, 1))");
    const run d = dps(p, 100, 1.0, 1.0, 1e5, 500, 2000, 91);
    for (arma::uword r = 0; r < 2; ++r) {
        const arma::vec t = d.R.tau2.row(r).t();
        const arma::vec q = arma::quantile(t, arma::vec{0.005, 0.995});
        const double truth = r == 0 ? 0.09 : 1.0;
        EXPECT_LT(q(0), truth) << r;
        EXPECT_GT(q(1), truth) << r;
    }

    const Problem q = additive(10, 200, "rnorm(n, 0, 0.5)");
    const run one = dps(q, 0, 1.0, 1.0, 1e5, 500, 2000, 92);
    const run two = dps(q, 100, 1.0, 1.0, 1e5, 500, 2000, 93);
    const double t1 = arma::mean(one.R.tau2.row(0));
    for (arma::uword r = 0; r < 2; ++r)
        EXPECT_NEAR(arma::mean(two.R.tau2.row(r)), t1, 0.35 * t1) << r;
    EXPECT_LT(std::abs(two.R.logmarg - one.R.logmarg), 5.0)
        << two.R.logmarg << " " << one.R.logmarg;
}

// Intercept only, seven observations per regime on the scale of hundreds:
// the log marginal likelihood of both samplers, averaged over seeds, against
// the exact value (every regime's likelihood summed over its 877 partitions
// with the multipliers integrated out, then tau2, alpha and the intercept by
// quadrature). Averaging the alpha and beta ordinates of the second reduced
// run apart, instead of their product, puts the mean over seven standard
// errors too high here.
TEST(DpmScale, MarginalLikelihoodMatchesExactValue) {
    define_dpmscale_reference();
    const arma::vec y0 = 250.0 + 40.0 * arma::vec{-0.6, 0.2, 0.5, 0.9, 1.3, 1.8, 4.5};
    const arma::vec y1 = 250.0 + 40.0 * arma::vec{-3.5, -1.2, -0.4, 0.1, 0.3, 0.6, 1.0};
    const double P0 = 0.25 / 1600.0;
    Problem p;
    p.S.beta0r_ = {250.0};
    p.S.beta0f = {arma::vec{250.0}};
    p.S.A0inv_ = arma::mat(1, 1, arma::fill::value(P0));
    p.S.L0pf_ = {arma::sqrt(p.S.A0inv_)};
    p.S.bsizes = {1};
    p.s2mean = 1600.0;
    p.s2sd = 1600.0;  // IG(3, rate 3200)
    p.lamstmean = {1.0};
    p.lamstsd = {0.5};  // Gamma(4, rate 4)
    p.c = {1.0};
    const double nu = 2.0;
    const int seeds = 20;
    for (const int tau : {0, 7}) {
        SCOPED_TRACE("tau " + std::to_string(tau));
        p.y = tau ? arma::join_cols(y0, y1) : y0;
        p.S.B.ones(p.y.n_elem, 1);
        arma::vec lm(seeds), nse(seeds);
        for (int s = 0; s < seeds; ++s) {
            const run r = dps(p, tau, 1.0, 1.0, nu, 500, 5000, 300 + s);
            lm(s) = r.R.logmarg;
            nse(s) = r.R.nse;
        }
        rtest::assign("y0", Rcpp::wrap(y0));
        rtest::assign("y1", Rcpp::wrap(y1));
        const double exact = rtest::num(
            std::string("dps_exact(") + (tau ? "list(drop(y0), drop(y1))" : "list(drop(y0))") +
            ", 2, 6, 6400, 1, 1, 250, 4, 4, 0.25 / 1600)");
        const double se = arma::stddev(lm) / std::sqrt(seeds);
        EXPECT_LT(std::abs(arma::mean(lm) - exact), 4 * se)
            << "mean " << arma::mean(lm) << " exact " << exact << " se " << se << " rms nse "
            << std::sqrt(arma::mean(nse % nse));
    }
}

TEST(DpmScale, Errors) {
    Problem p = tiny_problem();
    const arma::vec c = p.c;
    const auto message = [&](int tau, const arma::vec& cvec, double nu, int n0, int m) {
        p.c = cvec;
        return thrown([&] { dps(p, tau, 1.0, 1.0, nu, n0, m, 1); });
    };
    for (int tau : {0, 12}) {
        const std::string who = tau ? "dpmregnufixedlamk1_" : "dpmregnufixedlamk_";
        EXPECT_EQ(message(tau, arma::vec{1, 1}, 5, 2, 30),
                  who + "(): cvec (argument " + (tau ? "16" : "15") +
                      ") must have one element per block of bsizes, 3; it has 2");
        for (const auto& [n0, m] : {std::pair{-1, 30}, {0, 0}})
            EXPECT_EQ(message(tau, c, 5, n0, m),
                      who + "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
        for (const double nu : {0.0, arma::datum::inf})
            EXPECT_EQ(message(tau, c, nu, 2, 30),
                      who + "(): the degrees of freedom must be > 0 and finite");
        // the standard error's 20 lags need 21 kept sweeps
        EXPECT_EQ(message(tau, c, 5, 2, 10),
                  who + "(): needs m > 20 kept sweeps, the lag window of the numerical standard "
                        "error; m is 10");
    }
    // the split needs observations on both sides
    for (int tau : {-1, 30, 31})
        EXPECT_EQ(message(tau, c, 5, 2, 30), "Col::rows(): indices out of bounds or incorrectly used")
            << tau;
}
