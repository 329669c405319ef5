#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "rreference.h"

namespace {

// A problem given by its raw covariates, for the sampler that builds its own
// basis; p.S is the basis that builder makes of them.
struct Raw {
    Problem p;
    arma::mat V0, W;
    arma::Col<int> nknots;
    arma::vec pmean;
};

Raw make_raw(const std::string& data, const std::string& V0, const std::string& W,
             const arma::Col<int>& nknots, const arma::vec& pmean) {
    Raw r{make_problem(data, "yt", V0, W, nknots, pmean), rtest::mat(V0), rtest::mat(W), nknots,
          pmean};
    return r;
}

// n = 40; a linear covariate in the hundreds and two smooth ones on
// [5, 25] and [-40, 40]
Raw wide_raw() {
    return make_raw(
        "set.seed(23); n <- 40; x <- runif(n, 100, 400); z1 <- runif(n, 5, 25);"
        "z2 <- runif(n, -40, 40);"
        "yt <- 2 + 0.004 * x + sin(z1 / 3) + (z2 / 40)^2 + 0.4 * rt(n, 5)",
        "cbind(1, x)", "cbind(z1, z2)", {6, 5}, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0});
}

// one smooth covariate on [5, 25], n = 60
Raw one_smooth_raw(int n) {
    return make_raw("set.seed(31); n <- " + std::to_string(n) +
                        "; z1 <- runif(n, 5, 25);"
                        "yt <- 1 + sin(z1 / 3) + 0.3 * rt(n, 4)",
                    "matrix(1, n, 1)", "cbind(z1)", {7}, {1.0, 0.0, 0.0});
}

vekreg run_k0(const Raw& r, double nu, int n0, int m, int seed) {
    const Problem& p = r.p;
    return seeded(seed, [&] {
        return tregnufixedlamk0_(p.y, r.V0, r.W, r.nknots,
                                 arma::Col<int>(r.nknots.n_elem, arma::fill::zeros), r.pmean,
                                 p.s2mean, p.s2sd, p.lamstmean, p.lamstsd, p.c, nu, n0, m);
    });
}

vekreg run_lam2(const Problem& p, const arma::field<arma::mat>& A0invf, double nu, int n0,
                int m, int seed) {
    return seeded(seed, [&] {
        const vekreg& S = p.S;
        return tregnufixedlam2_(p.y, S.B, S.beta0r_, S.A0inv_, S.A0f, A0invf, p.s2mean, p.s2sd,
                                p.lamstmean, p.lamstsd, p.c, nu, n0, m);
    });
}

class TRegOwn : public ::testing::Test {
protected:
    static void SetUpTestSuite() { define_reference(); }
};

// Main run and both reduced runs replayed in R from the least-squares start
// (the first draws of the stream are the first sweep's weights), with
// every term and the standard error of the tau2 and beta ordinates.
TEST_F(TRegOwn, OwnBasisReplaysInR) {
    const Raw raw = wide_raw();
    export_problem(raw.p);
    const vekreg r = quietly([&] { return run_k0(raw, 5.0, 4, 25, 12); });
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(12); ref <- t_ref(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, "
                "cc, 5, 4, 25, own = TRUE)");
    expect_replayed(r, next,
                    {{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priortau2", r.priortau2},
                     {"priorlamst", r.priorlamst}, {"pdflamst", r.pdflamst},
                     {"pdftau2", r.pdftau2}, {"pdfb", r.pdfb}, {"logmarg", r.logmarg}});
    EXPECT_CLOSE(r.tau2, rtest::mat("t(ref$tau2)"), 1e-8);
    EXPECT_EQ(r.logmarg, r.loglik + r.priorbeta + r.priorlamst + r.priortau2 -
                             (r.pdflamst + r.pdftau2 + r.pdfb));
    EXPECT_TRUE(std::isnan(r.priors2) && std::isnan(r.pdfs2) && r.B.is_empty());
}

// Given the basis and prior of the builder for one smooth covariate, the
// two-function sampler runs the same model: the same draws and terms.
TEST_F(TRegOwn, TwoFunctionSamplerRunsTheOwnBasisModel) {
    const Raw raw = one_smooth_raw(60);
    const Problem& p = raw.p;
    ASSERT_EQ(p.S.bsizes.n_elem, 2u);
    const vekreg a = quietly([&] { return run_k0(raw, 4.0, 10, 40, 5); });
    std::string out;
    const vekreg b = quietly([&] { return run_lam2(p, p.S.A0invf, 4.0, 10, 40, 5); }, &out);
    EXPECT_EQ(out, "");

    for (const auto& [x, y] : {std::pair{&a.beta, &b.beta}, {&a.tau2, &b.tau2}, {&a.s2, &b.s2},
                               {&a.lam, &b.lam}, {&a.B0invbar, &b.B0invbar}})
        EXPECT_CLOSE(*x, *y, 1e-8);
    EXPECT_NEAR(b.lambar1, a.lambar(0), 1e-8);
    EXPECT_NEAR(b.lambar2, a.lambar(1), 1e-8);
    const std::pair<double, double> terms[] = {
        {a.loglik, b.loglik},       {a.priorbeta, b.priorbeta},
        {a.priortau2, b.priortau2}, {a.priorlamst, b.priorlamst1 + b.priorlamst2},
        {a.pdftau2, b.pdftau2},     {a.pdfb, b.pdfb},
        {a.logmarg, b.logmarg},     {a.nse, b.nse}};
    for (const auto& [x, y] : terms) EXPECT_NEAR(x, y, 1e-8 * std::max(1.0, std::abs(x)));
    EXPECT_CLOSE(a.lamstnu0, b.lamstnu0, 1e-12);
    EXPECT_CLOSE(a.lamstd0, b.lamstd0, 1e-12);
    // the per-block members replace lambar, priorlamst, pdflamst, nu0, d0
    EXPECT_TRUE(b.lambar.is_empty());
    for (const double x : {b.priorlamst, b.pdflamst, b.nu0, b.d0}) EXPECT_TRUE(std::isnan(x));
}

// Coefficients past the two smoothed blocks keep the unscaled precision and
// have no smoothing precision; the prior pairs cover every entry given.
TEST_F(TRegOwn, TwoFunctionSamplerLeavesFurtherCoefficientsUnscaled) {
    Raw raw = wide_raw();
    Problem& p = raw.p;  // blocks: linear (2), z1 (5), z2 (4)
    const arma::field<arma::mat>& F = p.S.A0invf;
    arma::field<arma::mat> two(2);
    two(0) = F(1);
    two(1) = F(2);
    // first block = the z1 and z2 splines: coefficients 0 .. 8 reordered so
    // that the linear block comes last
    const arma::uvec order = arma::join_cols(arma::regspace<arma::uvec>(2, 10),
                                             arma::regspace<arma::uvec>(0, 1));
    p.S.B = arma::mat(p.S.B.cols(order));
    p.S.beta0r_ = arma::vec(p.S.beta0r_.rows(order));
    p.S.A0inv_ = arma::mat(p.S.A0inv_.submat(order, order));
    const vekreg r = run_lam2(p, two, 5.0, 5, 30, 3);
    ASSERT_EQ(r.lam.n_rows, 2u);
    EXPECT_CLOSE(r.B0invbar.submat(0, 0, 4, 4), r.lambar1 * F(1), 1e-12);
    EXPECT_CLOSE(r.B0invbar.submat(5, 5, 8, 8), r.lambar2 * F(2), 1e-12);
    EXPECT_SAME(r.B0invbar.submat(9, 9, 10, 10), F(0));
    EXPECT_EQ(r.lamstnu0.n_elem, 3u);
    // the prior term covers every coefficient, the unscaled ones included
    const arma::vec betabar = arma::mean(r.beta, 1);
    EXPECT_NEAR(r.priorbeta, pdfmvn1_(betabar, p.S.beta0r_, r.B0invbar), 1e-8);
    EXPECT_TRUE(std::isfinite(r.logmarg) && std::isfinite(r.nse));
}

// With many degrees of freedom the t errors are all but normal: the log
// marginal likelihood tends to the Gaussian sampler's on the same basis and
// priors. What separates them is the data's own fourth-moment term, of
// order 1/nu (0.02 here at nu = 200, ten times the standard errors).
TEST_F(TRegOwn, NearlyNormalErrorsGiveTheGaussianMarginalLikelihood) {
    const Raw raw = make_raw(
        "set.seed(41); n <- 80; z1 <- runif(n, 5, 25); x <- runif(n, 100, 300);"
        "yt <- 1 + 0.002 * x + sin(z1 / 3) + rnorm(n, sd = 0.4)",
        "cbind(1, x)", "cbind(z1)", {7}, {1.0, 0.0, 0.0, 0.0});
    const vekreg g = quietly([&] { return run_gauss(raw.p, 200, 4000, 9); });
    for (const auto& [nu, gap] : {std::pair{200.0, 0.05}, {2000.0, 0.0}}) {
        const vekreg t = quietly([&] { return run_k0(raw, nu, 200, 4000, 8); });
        const double se = std::sqrt(t.nse * t.nse + g.nse * g.nse);
        EXPECT_LT(std::abs(t.logmarg - g.logmarg), 3.0 * se + gap)
            << "nu " << nu << ": " << t.logmarg << " " << g.logmarg << " nse " << t.nse << " "
            << g.nse;
    }
}

// Progress at the 15000th sweep counted from the first burn-in sweep, then
// the posterior means; nothing from the reduced runs.
TEST_F(TRegOwn, PrintsProgressAndPosteriorMeans) {
    Raw raw = wide_raw();
    raw.p.c.ones();
    std::string out;
    const vekreg r = quietly([&] { return run_k0(raw, 5.0, 14979, 21, 6); }, &out);

    EXPECT_EQ(out, tprogress(r));
}

// The variance tau2 nu / (nu - 2) where it exists and +Inf where it does not.
TEST_F(TRegOwn, VarianceOfTheErrors) {
    const Raw raw = one_smooth_raw(30);
    for (const double nu : {4.0, 2.0, 0.5}) {
        SCOPED_TRACE("nu = " + std::to_string(nu));
        const vekreg r = run_lam2(raw.p, raw.p.S.A0invf, nu, 0, 21, 8);
        if (nu > 2)
            EXPECT_SAME(r.s2, 2.0 * r.tau2);
        else
            EXPECT_SAME(r.s2, arma::mat(arma::size(r.s2), arma::fill::value(arma::datum::inf)));
        EXPECT_TRUE(std::isfinite(r.logmarg));
    }
}

// A linear covariate scaled beyond what V0'V0 / n, its inverse and the
// squares of the coefficient's draws can hold (1e160 failed after the
// first draw) is refused before anything is drawn or printed; 1e60 fits.
TEST_F(TRegOwn, RefusesLinearCovariatesWhoseSquaresCannotBeHeld) {
    for (double s : {1e160, 1e-160}) {
        Raw r = wide_raw();
        r.V0.col(1) *= s;
        std::ostringstream ms;
        ms << arma::dot(r.V0.col(1), r.V0.col(1)) / 40.0;
        const std::string msg =
            "tregnufixedlamk0_(): V0 (argument 2) column 2: its mean square x'x / n is " +
            (s > 1 ? std::string("Inf") : ms.str()) +
            ", outside [1e-150, 1e150], where the prior precisions formed from its values "
            "(x'x / n scaled by lambda for a linear term), their inverses and the squares of "
            "its coefficients' draws are represented; rescale it";
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] { EXPECT_ERROR(run_k0(r, 5.0, 0, 30, 1), std::invalid_argument, msg); },
                &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
    Raw r = wide_raw();
    r.V0.col(1) *= 1e60;
    quietly([&] { EXPECT_TRUE(std::isfinite(run_k0(r, 5.0, 0, 30, 1).logmarg)); });
}

TEST_F(TRegOwn, RejectsBadValuesBeforeSampling) {
    const Raw raw = one_smooth_raw(30);
    struct Case {
        double nu;
        int n0, m;
        const char* what;
    };
    const std::string runs = "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    const std::string dof = "(): the degrees of freedom must be > 0 and finite";
    for (const Case& c : {Case{5, -1, 30, "runs"}, Case{5, 0, 0, "runs"}, Case{0, 0, 30, "dof"},
                          Case{NAN, 0, 30, "dof"}, Case{INFINITY, 0, 30, "dof"}}) {
        const std::string tail = std::string(c.what) == "runs" ? runs : dof;
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] {
            EXPECT_ERROR(run_k0(raw, c.nu, c.n0, c.m, 1), std::invalid_argument,
                         "tregnufixedlamk0_" + tail);
            EXPECT_ERROR(run_lam2(raw.p, raw.p.S.A0invf, c.nu, c.n0, c.m, 1), std::invalid_argument,
                         "tregnufixedlam2_" + tail);
        }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
    // no more observations than coefficients: no residual scale to start from
    const Raw few = make_raw("set.seed(5); n <- 12; z1 <- runif(n, 5, 25); yt <- rnorm(n);"
                             "V <- cbind(1, matrix(rnorm(n * 8), n))",
                             "V", "cbind(z1)", {7}, arma::vec(11, arma::fill::zeros));
    const std::string k = std::to_string(few.p.S.B.n_cols);
    EXPECT_ERROR(run_k0(few, 5.0, 0, 30, 1), std::invalid_argument,
                 "tregnufixedlamk0_(): needs more observations (12) than regressors (" + k + ")");
    EXPECT_ERROR(run_lam2(few.p, few.p.S.A0invf, 5.0, 0, 30, 1), std::invalid_argument,
                 "tregnufixedlam2_(): needs more observations (12) than regressors (" + k + ")");

    // fewer than two block precisions
    arma::field<arma::mat> one(1);
    one(0) = raw.p.S.A0invf(0);
    EXPECT_ERROR(run_lam2(raw.p, one, 5.0, 0, 30, 1), std::logic_error,
                 "field::operator(): index out of bounds");
}

// The routines' checks of the data the sampler builds its basis from, and of
// the lambda* prior lengths, refuse each fault before anything is drawn or
// printed, in the sampler's words. The fixture: y, V0 = 1, one smooth
// covariate on [5, 25] with 7 knots, n = 30.
TEST_F(TRegOwn, RefusesDataItsBasisCannotCarryBeforeSampling) {
    struct Args {
        arma::vec y;
        arma::mat V0, W;
        arma::Col<int> nknots{7}, knottype{0};
        arma::vec pmean{1.0, 0.0, 0.0}, lamstmean{1.0, 2.0}, lamstsd{2.0, 2.0}, cvec{1.0, 0.5};
    };
    const Raw raw = one_smooth_raw(30);
    const Args good{raw.p.y, raw.V0, raw.W};
    const std::string col = "W (argument 3) column 1 ";
    const struct {
        const char* what;
        std::function<void(Args&)> apply;
        std::string msg;
    } cases[] = {
        {"y NaN", [](Args& a) { a.y(3) = NAN; }, "y (argument 1) must be finite; element 4 is NaN"},
        {"y empty", [](Args& a) { a.y.reset(); }, "y (argument 1) has no observations"},
        {"y squares overflow", [](Args& a) { a.y(0) = 1e160; },
         "y (argument 1): its mean square y'y / n is Inf, above 1e150: the error "
         "variance's draws are of that order and their squares overflow; rescale y"},
        {"V0 short", [](Args& a) { a.V0.shed_row(0); },
         "V0 (argument 2) must have 30 rows, one per observation of y; it has 29"},
        {"V0 without columns", [](Args& a) { a.V0.set_size(30, 0); },
         "V0 (argument 2) must have at least one column: the linear block"},
        {"V0 of rank 1",
         [](Args& a) {
             a.V0 = arma::join_rows(a.V0, 2 * a.V0);
             a.pmean = {1.0, 0.0, 0.0, 0.0};
         },
         "V0 (argument 2) must have linearly independent columns (none all zero): its rank is 1 "
         "for 2 columns"},
        {"W short", [](Args& a) { a.W.shed_row(29); },
         "W (argument 3) must have 30 rows, one per observation of y; it has 29"},
        {"W Inf", [](Args& a) { a.W(2, 0) = INFINITY; },
         "W (argument 3) must be finite; row 3, column 1 is Inf"},
        {"nknots short", [](Args& a) { a.nknots.reset(); },
         "nknots (argument 4) must have one knot count per column of W, 1, not 0"},
        {"nknots too large", [](Args& a) { a.nknots = {2000000}; },
         "nknots (argument 4) asks for 2000000 knots for covariate 1; at most 1000000 are "
         "allowed"},
        {"knottype short", [](Args& a) { a.knottype.reset(); },
         "knottype (argument 5) must have one knot type per column of W, 1, not 0"},
        {"pmean short", [](Args& a) { a.pmean.shed_row(2); },
         "pmean (argument 6) must hold 3 prior means (one per column of V0, one per linear and "
         "two per spline column of W), not 2"},
        {"pmean NaN", [](Args& a) { a.pmean(1) = NAN; },
         "pmean (argument 6) must be finite; element 2 is NaN"},
        {"a constant spline column", [](Args& a) { a.W.fill(3.0); },
         col + "is constant (3): a spline needs a range; give it at most 4 knots to enter "
               "linearly, or drop it"},
        {"a linear column of zeros",
         [](Args& a) {
             a.W.zeros();
             a.nknots = {3};
             a.pmean = {1.0, 0.0};
         },
         col + "enters linearly (at most 4 knots) and is all zero: its prior precision z'z / n "
               "is singular"},
        {"two values", [](Args& a) { a.W = arma::repmat(arma::vec{5, 25}, 15, 1); },
         col + "has 2 distinct values: its grid for 7 knots holds 3, and a spline needs 4; give "
               "it at most 4 knots to enter linearly"},
        {"five values for six knots",
         [](Args& a) {
             a.W = arma::repmat(arma::vec{0, 0.25, 0.5, 0.75, 1}, 6, 1);
             a.nknots = {6};
         },
         col + "has 5 distinct values: its grid for 6 knots holds 6, too many for them: a "
               "spline on 6 knots has 5 coefficients, of which its values at these 5 determine "
               "only 4; change its knot count, or give it at most 4 knots to enter linearly"},
        {"values that nearly coincide",
         [](Args& a) {
             a.W = arma::repmat(arma::vec{0, 0.3, 0.3 + 1e-9, 0.6, 0.7, 1}, 5, 1);
             a.nknots = {16};
         },
         col + "has 6 distinct values: its grid for 16 knots holds 7, too many for them: a "
               "spline on 7 knots has 6 coefficients, of which its values at these 6 determine "
               "only 5; change its knot count, or give it at most 4 knots to enter linearly"},
        {"tied quantile knots",
         [](Args& a) {
             a.W.rows(0, 19).fill(5.0);
             a.knottype = {1};
         },
         col + "has 11 distinct values: its 7 quantile knots (knot type 1) tie; give it fewer "
               "knots, or knot type 0 for the data-driven grid"},
        {"lamstmean short", [](Args& a) { a.lamstmean.shed_row(1); },
         "lamstmean (argument 9) must have one element per prior block, 2 (1 + ncol(W)), not 1"},
        {"lamstsd long", [](Args& a) { a.lamstsd = {1.0, 1.0, 1.0}; },
         "lamstsd (argument 10) must have one element per prior block, 2 (1 + ncol(W)), not 3"},
        {"cvec short", [](Args& a) { a.cvec.shed_row(0); },
         "cvec (argument 11) must have one element per prior block, 2 (1 + ncol(W)), not 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Args a = good;
        c.apply(a);
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        const std::string got = quietly(
            [&] {
                return thrown([&] {
                    tregnufixedlamk0_(a.y, a.V0, a.W, a.nknots, a.knottype, a.pmean, 0.5, 1.0,
                                      a.lamstmean, a.lamstsd, a.cvec, 5.0, 2, 30);
                });
            },
            &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(got, "tregnufixedlamk0_(): " + c.msg);
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace
