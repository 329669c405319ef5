#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "rreference.h"

namespace {

class GaussReg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_reference(); }
};

// The whole chain, its reduced run and the last ordinate draw replayed in R:
// same draws, same terms, same number of variates taken from the stream.
TEST_F(GaussReg, ReplaysInR) {
    const Problem p = tiny_problem();
    export_problem(p);
    const vekreg r = run_gauss(p, 5, 25, 11);
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(11); ref <- gauss_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, "
                "cc, 5, 25)");
    expect_replayed(r, next,
                    {{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priors2", r.priors2},
                     {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst}, {"pdfs2", r.pdfs2},
                     {"pdfb", r.pdfb}, {"logmarg", r.logmarg}});

    // the stored prior pairs are those the driver turns back into moments
    EXPECT_NEAR(r.nu0, rtest::num("priors(s2m, s2sd, lm, lsd)$nu0"), 1e-12);
    EXPECT_NEAR(r.d0, rtest::num("priors(s2m, s2sd, lm, lsd)$d0"), 1e-12);
    EXPECT_CLOSE(r.lamstnu0, rtest::vec("priors(s2m, s2sd, lm, lsd)$lnu0"), 1e-12);
    EXPECT_CLOSE(r.lamstd0, rtest::vec("priors(s2m, s2sd, lm, lsd)$ld0"), 1e-12);
    // members this sampler does not write
    EXPECT_TRUE(r.tau2.is_empty());
    EXPECT_TRUE(std::isnan(r.priortau2) && std::isnan(r.pdftau2));
}

// The log marginal likelihood is its stated sum of terms; the run is
// reproducible from the seed; n0 = 0 keeps the first sweep.
TEST_F(GaussReg, TermsAndReproducibility) {
    const Problem p = tiny_problem();
    const vekreg a = run_gauss(p, 0, 30, 3), b = run_gauss(p, 0, 30, 3);
    EXPECT_EQ(a.logmarg, ((a.loglik + a.priorbeta) + a.priorlamst + a.priors2) -
                             ((a.pdflamst + a.pdfs2) + a.pdfb));
    EXPECT_TRUE(std::isfinite(a.nse) && a.nse > 0);
    EXPECT_EQ(a.logmarg, b.logmarg);
    EXPECT_EQ(a.nse, b.nse);
    EXPECT_SAME(a.beta, b.beta);
    EXPECT_TRUE(arma::all(arma::vectorise(a.beta.col(0) != 0)));
}

// Progress at the 10000th sweep counted from the first burn-in sweep, then
// the posterior-mean block; c = 1 makes lambda* equal lambda.
TEST_F(GaussReg, PrintsProgressAndPosteriorMeans) {
    Problem p = tiny_problem();
    p.c.ones();
    std::string out;
    const vekreg r = quietly([&] { return run_gauss(p, 9979, 21, 5); }, &out);

    std::ostringstream want;
    const arma::vec lam = r.lam.col(20);
    want << "this is g10000\nthis is beta1\n" << r.beta.col(20).t() << "\nthis is s2\n"
         << r.s2(0, 20) << "\nthis is lamst1\n" << lam.t() << "\nthis is lam1\n" << lam.t()
         << "\n****************\n";
    want << "POSTERIOR MEAN\ns2\n" << arma::mean(r.s2.row(0)) << "\nlambast\n"
         << r.lambar.t() << "\nlambda\n" << r.lambar.t() << "\n****************\n"
         << "starting marginal likelihood calculation by Tarv (1995)\n";
    EXPECT_EQ(out, want.str());
}

// The 60 observations of the routine's tests (an intercept and x, smooth
// functions of two covariates with 8 and 6 knots) with y scaled by s, the
// prior mean of the intercept at s times the mean of y, the s2 prior scaled
// by s^2 and lambda* ~ Gamma of mean 1 and sd lamstsd (c = 1).
Problem scaled_problem(double s, double lamstsd) {
    Problem p = make_problem(
        "set.seed(11); n <- 60; W <- cbind(runif(n), runif(n)); V0 <- cbind(1, rnorm(n));"
        "y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 +"
        "          rnorm(n, sd = 0.3))",
        "y", "V0", "W", {8, 6}, arma::vec(6, arma::fill::zeros));
    const double b0 = rtest::num("mean(y)") * s;
    p.y *= s;
    p.S.beta0r_(0) = p.S.beta0f(0)(0) = b0;
    p.s2mean = s * s;
    p.s2sd = 10.0 * s * s;
    p.lamstmean.ones();
    p.lamstsd.fill(lamstsd);
    p.c.ones();
    return p;
}

// -(n/2) (log(2 pi SSE / n) + 1) with lm's residual sum of squares.
double lmbound(const arma::vec& y, const arma::mat& B) {
    rtest::put("y", y);
    rtest::put("B", B);
    return rtest::num("-length(y) / 2 * (log(2 * pi * deviance(lm(y ~ 0 + B)) / length(y)) + 1)");
}

// Every Gaussian additive sampler marks an estimate above the largest
// likelihood of y on its design (from lm), and only such an estimate, with
// nse = +Inf. y scaled by 1e40-1e74 with its priors: the smoothness prior
// holds the intercept within about 1 of a mean near 1e40, finer than the
// draws can resolve, and gaussregnclamk_'s estimate becomes the rounding of
// two cancelling terms of order 1e8-1e15; the conjugate prior scales with
// s2, and its fits stay those of the unscaled data, less n log s. A lambda*
// prior of sd 1e-20 adds cases whose gamma log densities may cancel to an
// estimate of 0.
TEST_F(GaussReg, EstimatesAboveTheLargestLikelihoodCarryAnInfiniteNse) {
    struct Fit {
        vekreg r;
        double bound;
    };
    const auto fits = [](double s, double lamstsd, int seed) {
        const Problem p = scaled_problem(s, lamstsd), q = smooth_only(p);
        std::vector<Fit> f;
        f.push_back({quietly([&] { return run_gauss(p, 100, 2000, seed); }), lmbound(p.y, p.S.B)});
        f.push_back({quietly([&] { return run_conj(p, 100, 2000, seed); }), lmbound(p.y, p.S.B)});
        f.push_back({quietly([&] { return run_conj2(q, 100, 2000, seed); }), lmbound(q.y, q.S.B)});
        return f;
    };
    const char* names[] = {"gaussregnclamk_", "gaussregclamk_", "gaussregclam2_"};
    const std::vector<Fit> unscaled = fits(1.0, 2.0, 1);
    for (const double lamstsd : {2.0, 1e-20})
        for (const double s : {1.0, 1e40, 1e60, 1e74}) {
            const std::vector<Fit> f = fits(s, lamstsd, 1);
            for (int i = 0; i < 3; ++i) {
                const vekreg& r = f[i].r;
                std::ostringstream at;
                at << names[i] << " at y x " << s << ", lamstsd " << lamstsd;
                SCOPED_TRACE(at.str());
                EXPECT_TRUE(std::isfinite(r.logmarg));
                EXPECT_EQ(std::isinf(r.nse), r.logmarg > f[i].bound);
                EXPECT_TRUE(std::isinf(r.nse) || (r.nse >= 0.0 && r.nse < 1.0));
                // every smoothing block held: the conjugate fits' terms are exact
                if (i > 0 && lamstsd != 2.0) EXPECT_EQ(r.nse, 0.0);
                if (lamstsd != 2.0) continue;
                if (s == 1.0) {
                    EXPECT_LT(r.logmarg, f[i].bound - 10.0);
                } else if (i == 0) {
                    EXPECT_GT(r.logmarg, f[i].bound);
                } else {
                    EXPECT_NEAR(r.logmarg, unscaled[i].r.logmarg - 60.0 * std::log(s), 1e-8);
                    EXPECT_NEAR(r.nse, unscaled[i].r.nse, 1e-10);
                }
            }
        }
}

TEST_F(GaussReg, RejectsBadRunLengths) {
    const Problem p = tiny_problem();
    const std::string msg = "gaussregnclamk_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    // the standard error's 20 lags need 21 kept sweeps: refused before the run
    const std::string lags =
        "gaussregnclamk_(): needs m > 20 kept sweeps, the lag window of the numerical standard "
        "error; m is ";
    const struct {
        int n0, m;
        std::string msg;
    } cases[] = {
        {-1, 30, msg}, {0, 0, msg}, {5, -3, msg}, {0, 20, lags + "20"}, {3, 1, lags + "1"}};
    for (const auto& c : cases) {
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] { EXPECT_ERROR(run_gauss(p, c.n0, c.m, 1), std::invalid_argument, c.msg); },
                &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace
