/*
 * Checks the steps of a sampler for psi, the log of the squared scale of Student-t residuals: the
 * log-likelihood and its derivatives, the Newton search for the mode, a Metropolis-Hastings step,
 * the terms of a posterior ordinate and the calibration of a prior. The generic accept step is
 * tested at the end. to_r and Step::to_r put the data, prior and proposal into R, and both must
 * run before K or tdraw is used there. Functions that draw are replayed in R from the same seed,
 * so the number and order of draws are checked along with the values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "distributions/distributions.h"
#include "fixtures.h"
#include "updates/updates.h"

using utest::inf;
using rtest::put;
using utest::seed_as_after;

namespace {

// Twelve residuals on the scale of a few hundred; in R the log-likelihood
// of psi, the prior, the proposal and the kernel K, written out.
const arma::vec resid{-212.0, 35.5, 410.2, -88.1, 150.7, -305.9,
                      12.4,   -47.3, 260.0, 520.8, -140.2, 73.9};

// The R functions look up e, nu and the Step values when they are called. The scale is exp(psi /
// 2), so its log, psi / 2, is subtracted per residual. tdraw takes the normal before the
// chi-square, and swapping them would break the replay.
void to_r(const arma::vec& e, double nu) {
    put("e", e);
    put("nu", nu);
    rtest::eval(
        "ll <- function(psi) sum(dt(e / exp(psi / 2), nu, log = TRUE) - psi / 2);"
        "lq <- function(x) dt((x - mhat) / sqrt(s2hat), df, log = TRUE) - log(sqrt(s2hat));"
        "K <- function(x) dnorm(x, mu0, sqrt(V0), log = TRUE) + ll(x);"
        "tdraw <- function() { z <- rnorm(1); c <- rchisq(1, df); mhat + sqrt(s2hat) * z / sqrt(c / df) }");
}

// The prior N(mu0, V0) and the proposal t_df(mhat, s2hat) near the
// posterior of psi for the residuals above.
struct Step {
    // s2hat is the squared scale of the t proposal, not its variance. The seed checks below spell
    // df out as rchisq(1, 10), so a change of df has to be made there too.
    double mu0 = 9.0, V0 = 4.0, df = 10.0, mhat = 10.1, s2hat = 0.6;
    void to_r() const {
        put("mu0", mu0);
        put("V0", V0);
        put("df", df);
        put("mhat", mhat);
        put("s2hat", s2hat);
    }
};

}  // namespace

TEST(LogTScale, LogLikelihoodAndDerivativesMatchRAndNumDeriv) {
    struct Case {
        arma::vec e;
        double nu, psi;
    };
    const Case cases[] = {
        {resid, 5.0, 10.5},
        {resid, 5.0, 6.0},      // scale far below the residuals
        {resid, 0.7, 13.0},     // heavy tails, scale above the residuals
        {resid / 1000.0, 60.0, -3.0},
        {arma::vec{0.02}, 2.0, -9.0},
    };
    for (const Case& c : cases) {
        to_r(c.e, c.nu);
        put("psi", c.psi);
        const double l = logliktpsi_(c.psi, c.e, c.nu);
        EXPECT_NEAR(l, rtest::num("ll(psi)"), 1e-11 * std::abs(l));
        const double g = tgrad_(c.psi, c.e, c.nu), h = thess_(c.psi, c.e, c.nu);
        const double gn = rtest::num("numDeriv::grad(ll, psi)");
        const double hn = rtest::num("numDeriv::hessian(ll, psi)");
        // The numerical derivatives carry errors of their own, so these bounds are looser than the
        // 1e-11 for the value, and loosest for the second derivative.
        EXPECT_NEAR(g, gn, 1e-7 * std::max(1.0, std::abs(gn))) << c.psi;
        EXPECT_NEAR(h, hn, 1e-6 * std::max(1.0, std::abs(hn))) << c.psi;
        EXPECT_LT(h, 0.0);
    }
    // residuals all zero: the log-likelihood rises without bound as psi falls
    const arma::vec zeros(7, arma::fill::zeros);
    for (const double psi : {-4.0, 0.0, 8.0}) {
        // A zero residual contributes only -psi / 2 plus a constant, so seven of them give slope
        // -3.5 and no curvature at any psi.
        EXPECT_EQ(tgrad_(psi, zeros, 4.0), -3.5);
        EXPECT_EQ(thess_(psi, zeros, 4.0), 0.0);
    }
}

TEST(LogTScale, NewtonStepsReachTheModeAndGuardAFlatCurvature) {
    to_r(resid, 5.0);
    const double mode = rtest::num("optimize(ll, c(5, 15), maximum = TRUE, tol = 1e-12)$maximum");
    double v = -1;
    const double psi = newtonraphsontpsi_(10.0, resid, 5.0, 25, v);
    EXPECT_NEAR(psi, mode, 1e-6);
    put("m", psi);
    // After 25 steps the last two iterates have practically merged, so v can be compared with the
    // curvature at the returned point.
    EXPECT_NEAR(v, rtest::num("-1 / numDeriv::hessian(ll, m)"), 1e-6 * v);

    // v belongs to the iterate before the last step
    for (const int N : {1, 2, 4}) {
        // prev is the point from which the last step was taken. For N = 1 it stays at 10, so v is
        // -1 / thess_ at 10, not at the returned value.
        double prev = 10.0, last = 10.0;
        for (int t = 0; t < N; ++t) {
            prev = last;
            last = prev - tgrad_(prev, resid, 5.0) / thess_(prev, resid, 5.0);
        }
        const double got = newtonraphsontpsi_(10.0, resid, 5.0, N, v);
        EXPECT_DOUBLE_EQ(got, last) << N;
        EXPECT_DOUBLE_EQ(v, -1.0 / thess_(prev, resid, 5.0)) << N;
    }

    // no curvature (every residual 0, or none): no step, v = +infinity
    for (const arma::vec& e : {arma::vec(5, arma::fill::zeros), arma::vec()})
        for (const int N : {1, 4}) {
            v = -1;
            EXPECT_EQ(newtonraphsontpsi_(2.5, e, 4.0, N, v), 2.5);
            EXPECT_EQ(v, inf);
        }
}

TEST(LogTScale, MetropolisStepReplaysNormalChiSquareUniform) {
    to_r(resid, 5.0);
    const Step s;
    s.to_r();
    const double psistar = 10.3;
    put("psistar", psistar);
    int accepted = 0, rejected = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        const std::string set = "set.seed(" + std::to_string(seed) + ")";
        // One state lies near the posterior, the other four proposal scales below mhat: (10.1 - 7)
        // / sqrt(0.6) is about 4.0.
        for (const double psi : {10.45, 7.0}) {
            put("psi", psi);
            int acc = -1;
            double ord = -1;
            rtest::eval(set);
            // The 123.0 must not affect the state: the second call below passes 0.0 in its place
            // and expects the same x.
            const double x = psigenmh_(resid, psi, 5.0, s.mu0, s.V0, s.df, s.mhat, s.s2hat, 123.0,
                                       psistar, 1, acc, ord);
            // ord is the proposal density at psistar times the probability of accepting a move
            // from x to psistar, where x is the state after this step, not before it.
            rtest::eval(set +
                        "; pn <- tdraw(); u <- runif(1);"
                        "a <- log(u) <= K(pn) - K(psi) + lq(psi) - lq(pn); x <- if (a) pn else psi;"
                        "ord <- exp(lq(psistar)) * min(1, exp(K(psistar) - K(x) + lq(x) - lq(psistar)))");
            EXPECT_TRUE(seed_as_after(set + "; rnorm(1); rchisq(1, 10); runif(1)"));
            EXPECT_EQ(acc, rtest::num("as.numeric(a)")) << seed;
            EXPECT_NEAR(x, rtest::num("x"), 1e-12 * std::abs(x)) << seed;
            if (acc == 0) EXPECT_EQ(x, psi);
            EXPECT_NEAR(ord, rtest::num("ord"), 1e-10 * rtest::num("ord")) << seed;
            // That acceptance probability is at most 1, so the proposal density bounds ord; the
            // factor allows for rounding.
            const double q = std::exp(pdft1_(psistar, s.mhat, s.s2hat, s.df));
            EXPECT_GE(ord, 0.0);
            EXPECT_LE(ord, q * (1 + 1e-15));
            (acc ? accepted : rejected) += 1;

            // any other flag: the same draws and state, ord = 0
            int acc2 = -1;
            double ord2 = -1;
            rtest::eval(set);
            EXPECT_EQ(psigenmh_(resid, psi, 5.0, s.mu0, s.V0, s.df, s.mhat, s.s2hat, 0.0, psistar, 0,
                                acc2, ord2),
                      x);
            EXPECT_EQ(acc2, acc);
            EXPECT_EQ(ord2, 0.0);
            EXPECT_TRUE(seed_as_after(set + "; rnorm(1); rchisq(1, 10); runif(1)"));
        }
    }
    // Both outcomes must turn up among the 80 steps, or one branch would go largely untested.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(rejected, 10);
}

TEST(LogTScale, DenominatorTermReplaysAndIsAProbability) {
    to_r(resid, 5.0);
    const Step s;
    s.to_r();
    for (const double psistar : {10.3, 10.45, 8.0, 12.5}) {
        put("psistar", psistar);
        for (int seed = 1; seed <= 15; ++seed) {
            const std::string set = "set.seed(" + std::to_string(seed) + ")";
            rtest::eval(set);
            // Here the move runs from psistar to a fresh draw and the acceptance probability
            // itself is returned, so no uniform is used.
            const double a = rst_(resid, 5.0, s.mu0, s.V0, s.df, s.mhat, s.s2hat, -7.0, psistar);
            const double want = rtest::num(
                set + "; p1 <- tdraw(); min(1, exp(K(p1) - K(psistar) + lq(psistar) - lq(p1)))");
            EXPECT_NEAR(a, want, 1e-10) << psistar << " " << seed;
            EXPECT_TRUE(a >= 0.0 && a <= 1.0);
            EXPECT_TRUE(seed_as_after(set + "; rnorm(1); rchisq(1, 10)"));
        }
    }
}

TEST(LogTScale, PriorCalibrationUsesTenThousandInverseGammaDraws) {
    struct Case {
        double mean, sd;
    };
    for (const Case c : {Case{1.0, 0.5}, Case{2500.0, 4000.0}, Case{0.02, 0.001}}) {
        put("mn", c.mean);
        put("sd", c.sd);
        // a and b are the inverse gamma shape and scale for the wanted moments: mean 1 and sd 0.5
        // give a = 6 and b = 5, and b / (a - 1) = 1 again.
        rtest::eval(
            "a <- mn^2 / sd^2 + 2; b <- (a - 1) * mn;"
            "set.seed(17); lt <- log(b / rgamma(10000, a))");
        double v = -1;
        rtest::eval("set.seed(17)");
        const double m = psiprior_(c.mean, c.sd, v);
        EXPECT_TRUE(seed_as_after("set.seed(17); rgamma(10000, a)"));
        EXPECT_NEAR(m, rtest::num("mean(lt)"), 1e-12 * std::max(1.0, std::abs(m)));
        EXPECT_NEAR(v, rtest::num("sum((lt - mean(lt))^2) / 9999"), 1e-10 * v);
        // the exact moments of log tau2: log b - digamma(a) and trigamma(a)
        EXPECT_NEAR(m, rtest::num("log(b) - digamma(a)"), rtest::num("5 * sqrt(trigamma(a) / 1e4)"));
        // The variance of 10000 normal values has a relative error of about 1.4 percent, so 5
        // percent leaves room for the skewed logs here.
        EXPECT_NEAR(v, rtest::num("trigamma(a)"), 0.05 * v);
    }
}

TEST(MhStep, AcceptsOnEqualityAndKeepsTheMatchingValues) {
    rtest::eval("set.seed(23); u <- runif(1)");
    // Reading the uniform first lets a case sit exactly on the threshold, which must accept, and
    // another one double below it, which must reject.
    const double logu = std::log(rtest::num("u"));
    const arma::vec xnew{1.0, 2.0}, xold{-1.0, -2.0};
    struct Case {
        const char* what;
        double lpnew, lpold, lqold, lqnew;
        int acc;
    };
    // lpnew - lpold + lqold - lqnew against log U
    const Case cases[] = {
        {"equal to log U", logu, 0.0, 0.0, 0.0, 1},
        {"just below log U", std::nextafter(logu, -inf), 0.0, 0.0, 0.0, 0},
        {"ratio above 1", 5.0, -2.0, 0.3, 1.1, 1},
        {"ratio exactly 1", 0.7, 0.7, -4.0, -4.0, 1},
        {"far below", -50.0, 3.0, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        double lp = 0, lq = 0, lpv = 0, lqv = 0;
        int acc = -1, accv = -1;
        rtest::eval("set.seed(23)");
        const double x = mhstep_(7.0, 3.0, c.lpnew, c.lpold, c.lqold, c.lqnew, lp, lq, acc);
        // The uniform is drawn even when the ratio is above 1, so the stream moves on by one draw
        // whatever the case.
        EXPECT_TRUE(seed_as_after("set.seed(23); runif(1)"));
        rtest::eval("set.seed(23)");
        const arma::vec xv = mhstep_(xnew, xold, c.lpnew, c.lpold, c.lqold, c.lqnew, lpv, lqv, accv);
        EXPECT_EQ(acc, c.acc) << c.what;
        EXPECT_EQ(accv, c.acc) << c.what;
        EXPECT_EQ(x, c.acc ? 7.0 : 3.0);
        EXPECT_SAME(xv, c.acc ? xnew : xold);
        // lp and lq describe the point that was kept, so after a rejection they hold the old
        // values.
        EXPECT_EQ(lp, c.acc ? c.lpnew : c.lpold);
        EXPECT_EQ(lq, c.acc ? c.lqnew : c.lqold);
        EXPECT_EQ(lpv, lp);
        EXPECT_EQ(lqv, lq);
    }
}

TEST(MhStep, LogAcceptanceProbability) {
    struct Case {
        double lpold, lpnew, lqold, lqnew, want;
    };
    // The result is capped at 0: in the first case -5 - 1 + 3 + 0.5 = -2.5 stands, in the second 1
    // + 3 = 4 becomes 0.
    const Case cases[] = {
        {-3.0, -5.0, -1.0, -0.5, -2.5},
        {-3.0, 1.0, 0.0, 0.0, 0.0},
        {2.0, 2.0, 1.5, 1.5, 0.0},
        // summed as ((lpnew + lqold) - lpold) - lqnew: the 1 is lost to rounding
        {-1e17, -1e17, -1.0, 0.0, 0.0},
    };
    // Exact equality makes the order of summation part of the check; taking the two differences
    // first would give -1 in the last case.
    for (const Case& c : cases) EXPECT_EQ(alphaq_(c.lpold, c.lpnew, c.lqold, c.lqnew), c.want);
    // A NaN has to come through instead of being turned into 0 by the cap.
    EXPECT_TRUE(std::isnan(alphaq_(0.0, std::nan(""), 0.0, 0.0)));
}
