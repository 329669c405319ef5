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

class GaussRegC : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_variant_reference(); }
};

struct Case {
    const char* name;
    std::function<Problem()> make;
};

const Case problems[] = {{"unit ranges", tiny_problem},
                         {"large ranges", [] { return wide_problem(30, 4, 30, 0.3, 0.3); }}};

// Every sweep's joint draw and lambda* step, and the discarded draws of the
// ordinate call, replayed in R; all terms of the log marginal likelihood.
TEST_F(GaussRegC, ReplaysInR) {
    for (const Case& c : problems) {
        SCOPED_TRACE(c.name);
        const Problem p = c.make();
        export_problem(p);
        const vekreg r = quietly([&] { return run_conj(p, 5, 25, 21); });
        const double next = rtest::num("rnorm(1)");
        rtest::eval("set.seed(21); ref <- conj_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, "
                    "lsd, cc, 5, 25)");
        expect_replayed(r, next,
                        {{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priors2", r.priors2},
                         {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst},
                         {"pdfs2", r.pdfs2}, {"pdfb", r.pdfb}, {"logmarg", r.logmarg}});
        EXPECT_EQ(r.logmarg, (((r.priorbeta + r.priors2) + r.priorlamst) + r.loglik) -
                                 ((r.pdfs2 + r.pdfb) + r.pdflamst));
        EXPECT_NEAR(r.nu0, rtest::num("priors(s2m, s2sd, lm, lsd)$nu0"), 1e-12);
        EXPECT_NEAR(r.d0, rtest::num("priors(s2m, s2sd, lm, lsd)$d0"), 1e-12);
        EXPECT_TRUE(r.tau2.is_empty() && std::isnan(r.priortau2));
    }
}

// With (beta, s2) integrated out exactly, logmarg - priorlamst + pdflamst
// is the log multivariate t density of y given lambar, for any number of
// blocks and for the two-block sampler; to 1e-8 relative, since on large
// ranges the dense n x n scale matrix of the reference has a condition
// number near 1e9.
TEST_F(GaussRegC, JointOrdinateIsExact) {
    for (const Case& c : problems) {
        SCOPED_TRACE(c.name);
        const Problem pk = c.make(), p2 = smooth_only(pk);
        const vekreg rk = quietly([&] { return run_conj(pk, 10, 40, 5); }),
                     r2 = quietly([&] { return run_conj2(p2, 10, 40, 6); });

        export_problem(pk);
        rtest::assign("lb", Rcpp::wrap(rk.lambar));
        const double pyk = rtest::num("pr <- priors(s2m, s2sd, lm, lsd);"
                                      "conj_logpy(y, B, b0, P0, bs, drop(lb), pr$nu0, pr$d0)");
        EXPECT_NEAR(rk.logmarg - rk.priorlamst + rk.pdflamst, pyk, 1e-8 * std::fabs(pyk));

        export_problem(p2);
        rtest::assign("lb", Rcpp::wrap(arma::vec{r2.lambar1, r2.lambar2}));
        const double py2 = rtest::num("pr <- priors(s2m, s2sd, lm, lsd);"
                                      "conj_logpy(y, B, b0, P0, bs, drop(lb), pr$nu0, pr$d0)");
        EXPECT_NEAR(r2.logmarg - r2.priorlamst1 - r2.priorlamst2 + r2.pdflamst, py2,
                    1e-8 * std::fabs(py2));
    }
}

// A response offset by 1e6-1e10, where the joint scale as written cancels:
// with the offset carried by the prior mean (the intercept's, or a smooth
// block's ordinate for the two-block sampler, whose design has no
// intercept), every draw and term is the plain fit's, shifted, to the
// rounding of the offset data; with the prior mean at 0 the joint ordinate
// stays exact, against the precision form of log p(y | lambar). No draw is
// lost, nothing is written to the error console.
TEST_F(GaussRegC, OffsetResponsesFitAsThePlainData) {
    for (const Case& pc : problems) {
        const auto problem = [&](bool two) { return two ? smooth_only(pc.make()) : pc.make(); };
        export_problem(problem(false));
        // the reference in its two forms, at c = 0 (the dense one within 1e-6
        // on large ranges, as above)
        rtest::eval("pr <- priors(s2m, s2sd, lm, lsd); lb <- c(0.5, 2, 1)");
        EXPECT_NEAR(rtest::num("conj_logpy_ls(y, B, b0, P0, bs, lb, pr$nu0, pr$d0)"),
                    rtest::num("conj_logpy(y, B, b0, P0, bs, lb, pr$nu0, pr$d0)"), 1e-6)
            << pc.name;
        for (const bool two : {false, true})
            for (const double c : {1e6, 1e8, 1e10})
                for (const bool carried : {true, false}) {
                    SCOPED_TRACE(std::string(pc.name) + (two ? ", gaussregclam2_" : "") +
                                 ", offset " + std::to_string(c) + (carried ? ", carried" : ""));
                    const auto run = [&](const Problem& p) {
                        return quietly([&] {
                            return two ? run_conj2(p, 10, 40, 3) : run_conj(p, 10, 40, 3);
                        });
                    };
                    Problem p = problem(two);
                    // along the intercept, or along the first smooth column
                    arma::vec shift(p.S.B.n_cols, arma::fill::zeros);
                    shift(0) = c;
                    const arma::vec o = p.S.B * shift;
                    p.y += o;
                    if (carried) {
                        p.S.beta0r_ += shift;
                        p.S.beta0f(0)(0) += c;
                    }
                    testing::internal::CaptureStderr();
                    const vekreg r = run(p);
                    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                    EXPECT_TRUE(r.beta.is_finite() && r.s2.min() > 0.0 &&
                                std::isfinite(r.logmarg) && std::isfinite(r.nse));
                    // a coefficient near 1e10 is held to about 2e-6
                    const double digits = 1e-9 + 5e-15 * c;
                    if (carried) {
                        // the plain fit on the offset data less the offset
                        Problem q = problem(two);
                        q.y = p.y - o;
                        const vekreg s = run(q);
                        EXPECT_CLOSE(r.beta.each_col() - shift, s.beta, within::abs(digits));
                        EXPECT_CLOSE(r.s2, s.s2, within::rel(digits));
                        EXPECT_CLOSE(r.lam, s.lam, within::rel(digits));
                        EXPECT_NEAR(r.logmarg, s.logmarg, digits);
                        EXPECT_NEAR(r.nse, s.nse, digits);
                        continue;
                    }
                    export_problem(p);
                    rtest::assign("lb", Rcpp::wrap(two ? arma::vec{r.lambar1, r.lambar2}
                                                       : r.lambar));
                    const double py = rtest::num(
                        "pr <- priors(s2m, s2sd, lm, lsd);"
                        "conj_logpy_ls(y, B, b0, P0, bs, drop(lb), pr$nu0, pr$d0)");
                    const double lamst = two ? r.priorlamst1 + r.priorlamst2 : r.priorlamst;
                    EXPECT_NEAR(r.logmarg - lamst + r.pdflamst, py, 1e-8 * std::fabs(py) + digits);
                }
    }
}

// The two-block sampler is the K-block one on a prior of two smooth blocks
// without a linear block: the same draws, its own result members.
TEST_F(GaussRegC, TwoBlockSamplerIsTheKBlockOne) {
    const Problem p = smooth_only(wide_problem(30, 4, 30, 0.3, 0.3));
    const vekreg rk = quietly([&] { return run_conj(p, 3, 30, 9); }),
                 r2 = quietly([&] { return run_conj2(p, 3, 30, 9); });
    EXPECT_CLOSE(r2.beta, rk.beta, 1e-10);
    EXPECT_CLOSE(r2.s2, rk.s2, 1e-10);
    EXPECT_CLOSE(r2.lam, rk.lam, 1e-10);
    EXPECT_CLOSE(r2.B0invbar, rk.B0invbar, 1e-10);
    EXPECT_NEAR(r2.lambar1, rk.lambar(0), 1e-10);
    EXPECT_NEAR(r2.lambar2, rk.lambar(1), 1e-10);
    EXPECT_NEAR(r2.priorlamst1 + r2.priorlamst2, rk.priorlamst, 1e-10);
    for (const auto& [a, b] : {std::pair{r2.loglik, rk.loglik}, {r2.priorbeta, rk.priorbeta},
                               {r2.priors2, rk.priors2}, {r2.pdfb, rk.pdfb},
                               {r2.pdfs2, rk.pdfs2}, {r2.pdflamst, rk.pdflamst},
                               {r2.logmarg, rk.logmarg}, {r2.nse, rk.nse}})
        EXPECT_NEAR(a, b, 1e-9);
    EXPECT_SAME(r2.lamstnu0, rk.lamstnu0);
    EXPECT_SAME(r2.lamstd0, rk.lamstd0);
    EXPECT_EQ(r2.logmarg, ((((r2.priorbeta + r2.priors2) + r2.priorlamst1) + r2.priorlamst2) +
                           r2.loglik) - ((r2.pdfs2 + r2.pdfb) + r2.pdflamst));
    // members of the K-block record it leaves unset
    EXPECT_TRUE(r2.lambar.is_empty());
    EXPECT_TRUE(std::isnan(r2.priorlamst) && std::isnan(r2.nu0) && std::isnan(r2.d0));
}

// The Monte Carlo part, the lambda* ordinate, against a quadrature of the
// exact density of y over both smoothing precisions.
TEST_F(GaussRegC, TwoBlockAgreesWithQuadrature) {
    Problem p = smooth_only(wide_problem(30, 8, 30, 0.3, 0.3));
    p.lamstmean = {2.0, 1.0};
    p.lamstsd = {1.5, 1.0};
    const vekreg r = quietly([&] { return run_conj2(p, 200, 4000, 13); });
    export_problem(p);
    const double q = rtest::num("u <- seq(-7, 4, by = 0.125);"
                                "conj_quad(y, B, b0, P0, bs, s2m, s2sd, lm, lsd, cc, u, u)");
    EXPECT_LT(r.nse, 0.05);
    EXPECT_NEAR(r.logmarg, q, 4 * r.nse + 1e-3) << "nse " << r.nse;
}

// Progress every 15000 sweeps counted from the first burn-in sweep, without
// the coefficients; the posterior means, and no line on the marginal
// likelihood.
TEST_F(GaussRegC, PrintsProgressAndPosteriorMeans) {
    Problem p = tiny_problem();
    p.c.ones();
    std::string out;
    const vekreg r = quietly([&] { return run_conj(p, 14979, 21, 5); }, &out);

    std::ostringstream want;
    const arma::vec lam = r.lam.col(20);
    want << "this is g15000\nthis is s2\n" << r.s2(0, 20) << "\nthis is lamst1\n" << lam.t()
         << "\nthis is lam1\n" << lam.t() << "\n****************\n";
    want << "POSTERIOR MEAN\ns2\n" << arma::mean(r.s2.row(0)) << "\nlambast\n" << r.lambar.t()
         << "\nlambda\n" << r.lambar.t() << "\n****************\n";
    EXPECT_EQ(out, want.str());
}

TEST_F(GaussRegC, Failures) {
    const Problem p = tiny_problem(), p2 = smooth_only(p);
    Problem p1 = smooth_only(p);  // a prior of one block for the two-block sampler
    p1.S.A0invf = arma::field<arma::mat>(1);
    p1.S.A0invf(0) = p2.S.A0invf(0);
    struct Fail {
        const char* what;
        std::function<void()> run;
        std::string msg;
    };
    const std::string runs = "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    const std::string lags =
        "(): needs m > 20 kept sweeps, the lag window of the numerical standard error; m is ";
    const Fail fails[] = {
        {"burn-in", [&] { run_conj(p, -1, 30, 1); }, "gaussregclamk_" + runs},
        {"kept", [&] { run_conj2(p2, 0, 0, 1); }, "gaussregclam2_" + runs},
        {"one block", [&] { run_conj2(p1, 0, 30, 1); }, "field::operator(): index out of bounds"},
        // the standard error's 20 lags need 21 kept sweeps
        {"lags", [&] { run_conj(p, 0, 20, 1); }, "gaussregclamk_" + lags + "20"},
        {"lags, two blocks", [&] { run_conj2(p2, 4, 5, 1); }, "gaussregclam2_" + lags + "5"},
    };
    for (const Fail& f : fails) {
        SCOPED_TRACE(f.what);
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] { EXPECT_ERROR(f.run(), std::logic_error, f.msg); }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace
