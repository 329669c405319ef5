#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "variantreference.h"

namespace {

class TwoRegime : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_variant_reference(); }
};

struct Case {
    const char* name;
    std::function<Problem()> make;
    int tau;
};

// a middle split, and regimes of a single observation at either end
const Case splits[] = {{"unit ranges, tau 12", tiny_problem, 12},
                       {"large ranges, tau 1", [] { return wide_problem(30, 4, 15, 0.2, 0.5); }, 1},
                       {"large ranges, tau n - 1",
                        [] { return wide_problem(30, 4, 15, 0.2, 0.5); }, 29}};

// Both chains (from the whole-sample starting draw), their reduced runs and
// the Gaussian sampler's last ordinate draw replayed in R, with the
// coefficients drawn from each regime's data (the Gaussian sampler's fixed
// cross-products give the same draws up to rounding). The t sampler draws
// the weights of regime 0, then regime 1, the coefficients, both squared
// scales and the smoothing precisions.
TEST_F(TwoRegime, ReplaysInR) {
    for (const double nu : {0.0, 4.0}) {
        for (const Case& c : splits) {
            const bool t = nu > 0;
            SCOPED_TRACE(std::string(c.name) + (t ? ", t errors" : ", Gaussian"));
            const Problem p = c.make();
            export_problem(p);
            rtest::assign("tau", Rcpp::wrap(c.tau));
            const vekreg r = quietly(
                [&] { return t ? run_t2(p, c.tau, nu, 3, 25, 32) : run_gauss2(p, c.tau, 4, 25, 31); });
            const double next = rtest::num("rnorm(1)");
            rtest::eval(t ? "set.seed(32); ref <- tworeg_ref(y, B, b0, b0f, P0, L0f, bs, s2m, "
                            "s2sd, tau, lm, lsd, cc, 4, 3, 25)"
                          : "set.seed(31); ref <- tworeg_ref(y, B, b0, b0f, P0, L0f, bs, s2m, "
                            "s2sd, tau, lm, lsd, cc, NULL, 4, 25)");
            ASSERT_EQ(r.s2.n_rows, 2u);
            const char* s2 = t ? "tau2" : "s2";
            expect_replayed(r, next,
                            {{"loglik", r.loglik}, {"priorbeta", r.priorbeta},
                             {std::string("prior") + s2, t ? r.priortau2 : r.priors2},
                             {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst},
                             {std::string("pdf") + s2, t ? r.pdftau2 : r.pdfs2},
                             {"pdfb", r.pdfb}, {"logmarg", r.logmarg}});
            if (t) {
                EXPECT_CLOSE(r.tau2, rtest::mat("ref$tau2"), 1e-8);
                EXPECT_SAME(r.s2, 2.0 * r.tau2);  // nu = 4
                EXPECT_TRUE(std::isnan(r.priors2) && std::isnan(r.pdfs2));
            } else {
                EXPECT_TRUE(r.tau2.is_empty() && std::isnan(r.priortau2) &&
                            std::isnan(r.pdftau2));
            }
        }
    }
}

// A tau outside 1..n-1 fails in the split, after the whole-sample starting
// draw (one gamma variate and k normals) and before any sweep.
TEST_F(TwoRegime, RejectsASplitOutsideTheSample) {
    const Problem p = tiny_problem();
    const int n = static_cast<int>(p.y.n_elem), k = static_cast<int>(p.S.B.n_cols);
    rtest::assign("k", Rcpp::wrap(k));
    rtest::assign("n", Rcpp::wrap(n));
    rtest::eval("a <- 0.5^2 / 1 + 2; set.seed(3); rgamma(1, (n + 2 * a) / 2); rnorm(k);"
                "after <- rnorm(1)");
    const std::string msg = "Col::rows(): indices out of bounds or incorrectly used";
    for (const int tau : {0, -2, n, n + 4}) {
        for (const bool t : {false, true}) {
            SCOPED_TRACE("tau " + std::to_string(tau) + (t ? ", t errors" : ", Gaussian"));
            std::string out;
            quietly([&] {
                if (t)
                    EXPECT_ERROR(run_t2(p, tau, 5.0, 0, 30, 3), std::logic_error, msg);
                else
                    EXPECT_ERROR(run_gauss2(p, tau, 0, 30, 3), std::logic_error, msg);
            }, &out);
            EXPECT_EQ(out, "");
            EXPECT_EQ(rtest::num("rnorm(1)"), rtest::num("after"));
        }
    }
    const std::string runs = "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    EXPECT_ERROR(run_gauss2(p, 12, -1, 30, 3), std::invalid_argument, "gaussregnclamk1_" + runs);
    EXPECT_ERROR(run_t2(p, 12, 5.0, 0, 0, 3), std::invalid_argument, "tregnufixedlamk1_" + runs);
    EXPECT_ERROR(run_t2(p, 12, 0.0, 0, 30, 3), std::invalid_argument,
                 "tregnufixedlamk1_(): the degrees of freedom must be > 0 and finite");
}

// Both regimes with the same error variance and the smoothing precisions
// pinned by a tight prior: the Gaussian log marginal likelihood against a
// quadrature over both variances of the exact density of y at lambar, and
// the t sampler with very large nu against the Gaussian.
TEST_F(TwoRegime, MarginalLikelihoodAgreesWithQuadrature) {
    Problem p = wide_problem(40, 6, 20, 0.3, 0.3);
    p.lamstsd = 1e-3 * p.lamstmean;
    const vekreg g = quietly([&] { return run_gauss2(p, 20, 200, 3000, 41); }),
                 t = quietly([&] { return run_t2(p, 20, 1e6, 200, 3000, 42); });
    export_problem(p);
    rtest::assign("lb", Rcpp::wrap(g.lambar));
    rtest::assign("ls2", Rcpp::wrap(arma::mat(arma::log(g.s2))));
    const double q = rtest::num(
        "u <- lapply(1:2, function(r) { x <- ls2[r, ];"
        "  seq(mean(x) - 7 * sd(x), mean(x) + 7 * sd(x), length.out = 61) });"
        "tworeg_quad(y, B, b0, P0, bs, drop(lb), 20, s2m, s2sd, u[[1]], u[[2]])");
    EXPECT_LT(g.nse, 0.05);
    EXPECT_NEAR(g.logmarg, q, 4 * g.nse + 1e-3) << "nse " << g.nse;
    EXPECT_NEAR(t.logmarg, g.logmarg, 4 * std::hypot(g.nse, t.nse) + 1e-3)
        << "nse " << g.nse << ", " << t.nse;
}

// Progress of the Gaussian sampler every 10000 sweeps and of the t sampler
// every 15000, both counted from the first burn-in sweep; the posterior
// means of both regimes; only the Gaussian announces the ordinate runs.
TEST_F(TwoRegime, PrintsProgressAndPosteriorMeans) {
    Problem p = tiny_problem();
    p.c.ones();
    std::string gout;
    const vekreg g = quietly([&] { return run_gauss2(p, 12, 9979, 21, 5); }, &gout);
    std::string tout;
    const vekreg t = quietly([&] { return run_t2(p, 12, 5.0, 14979, 21, 6); }, &tout);

    std::ostringstream gw, tw;
    const arma::vec gl = g.lam.col(20), tl = t.lam.col(20);
    gw << "this is g10000\nthis is beta1\n" << g.beta.col(20).t() << "\nthis is s20\n"
       << g.s2(0, 20) << "\nthis is s21\n" << g.s2(1, 20) << "\nthis is lamst1\n" << gl.t()
       << "\nthis is lam1\n" << gl.t() << "\n****************\n";
    gw << "POSTERIOR MEAN\ns20\n" << arma::mean(g.s2.row(0)) << "\ns21\n"
       << arma::mean(g.s2.row(1)) << "\nlambast\n" << g.lambar.t() << "\nlambda\n"
       << g.lambar.t() << "\n****************\n"
       << "starting marginal likelihood calculation by Tarv (1995)\n";
    EXPECT_EQ(gout, gw.str());
    tw << "this is g15000\nthis is tau20\n" << t.tau2(0, 20) << "\nthis is tau21\n"
       << t.tau2(1, 20) << "\nthis is lamst1\n" << tl.t() << "\nthis is lam1\n" << tl.t()
       << "\n****************\n";
    tw << "POSTERIOR MEAN\ntau20\n" << arma::mean(t.tau2.row(0)) << "\ntau21\n"
       << arma::mean(t.tau2.row(1)) << "\nlambast\n" << t.lambar.t() << "\nlambda\n"
       << t.lambar.t() << "\n****************\n";
    EXPECT_EQ(tout, tw.str());
}

}  // namespace
