#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "rreference.h"

namespace {

class TReg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_reference(); }
};

// Main run and both reduced runs replayed in R (weights, coefficients,
// squared scale, smoothing precisions per sweep), with every term.
TEST_F(TReg, ReplaysInR) {
    const Problem p = tiny_problem();
    export_problem(p);
    const vekreg r = run_t(p, 5.0, 4, 25, 12);
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(12); ref <- t_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, "
                "cc, 5, 4, 25)");
    expect_replayed(r, next,
                    {{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priortau2", r.priortau2},
                     {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst},
                     {"pdftau2", r.pdftau2}, {"pdfb", r.pdfb}, {"logmarg", r.logmarg}});
    EXPECT_CLOSE(r.tau2, rtest::mat("t(ref$tau2)"), 1e-8);
    // the scale terms live in the tau2 members; the s2 ones stay unset
    EXPECT_TRUE(std::isnan(r.priors2) && std::isnan(r.pdfs2));
    EXPECT_EQ(r.logmarg, r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                             (r.pdflamst + r.pdftau2 + r.pdfb));
}

// The stored variance is tau2 nu / (nu - 2) where it exists and +Inf where
// the t errors have none; the run completes either way.
TEST_F(TReg, VarianceOfTheErrors) {
    const Problem p = tiny_problem();
    for (const double nu : {4.0, 2.0, 1.5, 0.5}) {
        SCOPED_TRACE("nu = " + std::to_string(nu));
        const vekreg r = quietly([&] { return run_t(p, nu, 0, 21, 8); });
        ASSERT_EQ(r.s2.n_cols, 21u);
        if (nu > 2)
            EXPECT_SAME(r.s2, 2.0 * r.tau2);
        else
            EXPECT_SAME(r.s2, arma::mat(arma::size(r.s2), arma::fill::value(arma::datum::inf)));
        EXPECT_TRUE(arma::all(arma::vectorise(r.tau2 > 0)));
        EXPECT_TRUE(std::isfinite(r.logmarg) && std::isfinite(r.nse));
    }
}

// Progress at the 15000th sweep counted from the first burn-in sweep.
TEST_F(TReg, PrintsProgressAndPosteriorMeans) {
    Problem p = tiny_problem();
    p.c.ones();
    std::string out;
    const vekreg r = quietly([&] { return run_t(p, 5.0, 14979, 21, 6); }, &out);

    EXPECT_EQ(out, tprogress(r) + "starting marginal likelihood calculation by Tarv (1995)\n");
}

TEST_F(TReg, RejectsBadValuesBeforeSampling) {
    const Problem p = tiny_problem();
    const std::string runs = "tregnufixedlamk_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    const std::string dof = "tregnufixedlamk_(): the degrees of freedom must be > 0 and finite";
    struct Case {
        double nu;
        int n0, m;
        std::string msg;
    };
    for (const Case& c : {Case{5, -1, 30, runs}, Case{5, 0, 0, runs}, Case{0, 0, 30, dof},
                          Case{-2, 0, 30, dof}, Case{NAN, 0, 30, dof},
                          Case{INFINITY, 0, 30, dof}}) {
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] { EXPECT_ERROR(run_t(p, c.nu, c.n0, c.m, 1), std::invalid_argument, c.msg); }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace
