#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "rreference.h"

namespace {

// n = 40; a linear covariate in the hundreds and two smooth ones on
// [5, 25] and [-40, 40], t_5 errors
Problem wide_problem(int n) {
    return make_problem("set.seed(23); n <- " + std::to_string(n) +
                            "; x <- runif(n, 100, 400); z1 <- runif(n, 5, 25);"
                            "z2 <- runif(n, -40, 40);"
                            "yt <- 2 + 0.004 * x + sin(z1 / 3) + (z2 / 40)^2 + 0.4 * rt(n, 5)",
                        "yt", "cbind(1, x)", "cbind(z1, z2)", {6, 5},
                        {1.0, 0.0, 0.0, 0.0, 0.0, 0.0});
}

class TRegMH : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_reference(); }
};

// The whole run replayed in R: the 10000 draws of the psi prior first, then
// per sweep the Newton steps from the current psi, the proposal (normal,
// chi-square, uniform), the weights from the coefficients before the sweep,
// the coefficients and the smoothing precisions; both reduced runs and
// every term at psi* = mean(psi), tau2* = exp(psi*).
TEST_F(TRegMH, ReplaysInR) {
    const Problem p = wide_problem(40);
    export_problem(p);
    const vekreg r = quietly([&] { return run_mh(p, 5.0, 4, 25, 12); });
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(12); ref <- mh_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, "
                "cc, 5, 4, 25)");
    for (const auto& [got, name] :
         {std::pair{&r.beta, "ref$beta"}, {&r.tau2, "t(ref$tau2)"}, {&r.s2, "t(ref$s2)"},
          {&r.psi, "t(ref$psi)"}, {&r.lam, "ref$lam"}, {&r.B0invbar, "ref$B0invbar"}})
        EXPECT_CLOSE(*got, rtest::mat(name), 1e-8) << name;
    EXPECT_CLOSE(r.lambar, rtest::vec("ref$lambar"), 1e-8);
    const std::pair<const char*, double> terms[] = {
        {"loglik", r.loglik},       {"priorbeta", r.priorbeta}, {"priorpsi", r.priorpsi},
        {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst}, {"pdfpsi", r.pdfpsi},
        {"pdfb", r.pdfb},           {"logmarg", r.logmarg}};
    for (const auto& [name, value] : terms)
        EXPECT_NEAR(value, rtest::num(std::string("ref$") + name), 1e-8) << name;
    EXPECT_NEAR(r.nse, margmhnse_(rtest::mat("ref$O"), arma::Col<int>{1, 1, 1, -1}, 20), 1e-10);
    EXPECT_EQ(next, rtest::num("ref$next_normal"));
    EXPECT_EQ(r.logmarg, r.loglik + r.priorbeta + r.priorlamst + r.priorpsi -
                             (r.pdflamst + r.pdfpsi + r.pdfb));
    // the proposal moved: some sweeps accepted, the chain not stuck
    EXPECT_GT(arma::accu(arma::diff(r.psi.row(0)) != 0.0), 5u);
}

// The ordinate of psi at psi* agrees with a kernel density estimate of the
// psi draws, and the log marginal likelihood with that of the Gibbs sampler
// whose tau2 prior the psi prior was matched to.
TEST_F(TRegMH, OrdinateAndMarginalLikelihoodAgreeWithIndependentEstimates) {
    const Problem p = wide_problem(80);
    const vekreg r = quietly([&] { return run_mh(p, 5.0, 200, 4000, 3); });
    rtest::assign("psi", Rcpp::wrap(r.psi));
    rtest::eval("psi <- drop(psi); at <- mean(psi); h <- bw.SJ(psi)");
    const double kde = std::log(rtest::num("mean(dnorm(at, psi, h))"));
    EXPECT_NEAR(r.pdfpsi, kde, 0.1);

    const vekreg g = quietly([&] {
        return seeded(4, [&] {
            return tregnufixedlamk0_(p.y, rtest::mat("cbind(1, x)"), rtest::mat("cbind(z1, z2)"),
                                     arma::Col<int>{6, 5}, arma::Col<int>{0, 0},
                                     arma::vec{1.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                                     p.s2mean, p.s2sd, p.lamstmean, p.lamstsd, p.c, 5.0, 200, 4000);
        });
    });
    EXPECT_NEAR(r.logmarg, g.logmarg, 0.3) << "nse " << r.nse << " " << g.nse;
    EXPECT_GT(r.nse, 0.0);
}

// Residuals all zero (y = 0 fits exactly at the least-squares start) give
// the log-likelihood no curvature in psi: the first proposal takes the
// prior's variance, t_10(0, V0), instead of an infinite scale (which would
// reject every move), replayed in R; the draws stay finite.
TEST_F(TRegMH, FlatLikelihoodAtTheStartKeepsTheProposalFinite) {
    Problem p = wide_problem(40);
    p.y.zeros();
    const vekreg r = quietly([&] { return run_mh(p, 5.0, 0, 30, 2); });
    rtest::eval(
        "set.seed(2); a <- 0.5^2 / 1^2 + 2; lp <- log((a - 1) * 0.5 / rgamma(10000, a));"
        "pm <- mean(lp); pv <- var(lp);"
        "h <- function(p) -40 * p / 2 + dnorm(p, pm, sqrt(pv), log = TRUE);"
        "lq <- function(x) dt(x / sqrt(pv), 10, log = TRUE);"
        "x <- sqrt(pv) * rnorm(1) / sqrt(rchisq(1, 10) / 10);"
        "psi1 <- if (log(runif(1)) <= h(x) - h(0) + lq(0) - lq(x)) x else 0");
    EXPECT_NE(r.psi(0, 0), 0.0);
    EXPECT_NEAR(r.psi(0, 0), rtest::num("psi1"), 1e-10);
    EXPECT_TRUE(r.psi.is_finite() && r.beta.is_finite() && r.lam.is_finite());
}

// Progress at the 15000th sweep counted from the first burn-in sweep, then
// the posterior means; the stored variance is tau2 nu / (nu - 2).
TEST_F(TRegMH, PrintsProgressAndPosteriorMeans) {
    Problem p = wide_problem(40);
    p.c.ones();
    std::string out;
    const vekreg r = quietly([&] { return run_mh(p, 4.0, 14979, 21, 6); }, &out);

    EXPECT_EQ(out, tprogress(r));
    EXPECT_SAME(r.s2, 2.0 * r.tau2);
    EXPECT_CLOSE(r.tau2, arma::exp(r.psi), 1e-15);
}

TEST_F(TRegMH, RejectsBadValuesBeforeSampling) {
    const Problem p = wide_problem(40);
    const std::string runs =
        "tregnufixedlamkMH_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    const std::string dof = "tregnufixedlamkMH_(): the degrees of freedom must be > 0 and finite";
    struct Case {
        double nu;
        int n0, m;
        std::string msg;
    };
    for (const Case& c : {Case{5, -1, 30, runs}, Case{5, 0, 0, runs}, Case{0, 0, 30, dof},
                          Case{NAN, 0, 30, dof}, Case{INFINITY, 0, 30, dof}}) {
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] { EXPECT_ERROR(run_mh(p, c.nu, c.n0, c.m, 1), std::invalid_argument, c.msg); }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
    // nu <= 2: the variance of the errors does not exist
    const vekreg r = quietly([&] { return run_mh(p, 2.0, 0, 21, 1); });
    EXPECT_SAME(r.s2, arma::mat(arma::size(r.s2), arma::fill::value(arma::datum::inf)));
}

}  // namespace
