#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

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
