#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "adddpmreference.h"
#include "close.h"
#include "expect_error.h"
#include "fixture.h"
#include "output.h"
#include "replay.h"
#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "param/param.h"
#include "semipar/semipar.h"
#include "toolkit/argchecks.h"

namespace {

// `data` is R code that defines y, X and Z; B0 = v I on the design's k
// columns, b0 = 0.
Design design(const std::string& data, const arma::Col<int>& nknots,
              const arma::Col<int>& knottype, double v) {
    rtest::eval(data);
    Design d{rtest::vec("y"), rtest::mat("X"), rtest::mat("Z"), nknots, knottype};
    const arma::uword k = makebasisdatorig_(d.X, d.Z, nknots, knottype).n_cols;
    d.b0.zeros(k);
    d.B0 = v * arma::eye(k, k);
    return d;
}

// n observations: an intercept and x on [0, 1] enter linearly; smooth
// functions of z1 on [0, 500] (equally spaced knots) and z2 on
// [-2e4, 2e4] (knots at quantiles), and z3 with 3 knots, which enters
// linearly; the errors are drawn by `errors`.
Design additive(int seed, int n, const std::string& errors) {
    return design("set.seed(" + std::to_string(seed) + "); n <- " + std::to_string(n) +
                      "; x <- runif(n); z1 <- runif(n, 0, 500); z2 <- runif(n, -2e4, 2e4);"
                      "z3 <- rnorm(n); X <- cbind(1, x); Z <- cbind(z1, z2, z3);"
                      "y <- 1 + 0.5 * x + sin(2 * pi * z1 / 500) + (z2 / 2e4)^2 + 0.3 * z3 + " +
                      errors,
                  {6, 5, 3}, {0, 1, 1}, 10.0);
}

struct run {
    vekreg R;
    std::string out;
};

struct Priors {
    double s2mean = 0.5, s2sd = 1.0, alphamean = 1.0, alphasd = 1.0;
};

run ls(const Design& d, double unused, double kappa, const Priors& p, int n0, int m, int seed) {
    run r;
    const capture c(&r.out);
    r.R = seeded(seed, [&] {
        return bayesadddpmmuis2ireg_(d.y, d.X, d.Z, d.nknots, d.knottype, unused, d.b0, d.B0,
                                     kappa, p.s2mean, p.s2sd, p.alphamean, p.alphasd, n0, m);
    });
    return r;
}

run sc(const Design& d, double nu, const Priors& p, int n0, int m, int seed) {
    run r;
    const capture c(&r.out);
    r.R = seeded(seed, [&] {
        return bayesadddpmreg_(d.y, d.X, d.Z, d.nknots, d.knottype, nu, d.b0, d.B0, p.s2mean,
                               p.s2sd, p.alphamean, p.alphasd, n0, m);
    });
    return r;
}

void export_design(const Design& d, const vekreg& R) {
    rtest::assign("y", Rcpp::wrap(d.y));
    rtest::assign("B", Rcpp::wrap(R.Borig));
    rtest::assign("b0", Rcpp::wrap(d.b0));
    rtest::assign("B0", Rcpp::wrap(d.B0));
    rtest::eval("y <- drop(y); b0 <- drop(b0)");
}

void expect_terms(const vekreg& R, double next,
                  const std::vector<std::pair<std::string, double>>& terms) {
    EXPECT_CLOSE(R.beta, rtest::mat("ref$beta"), 1e-8);
    EXPECT_CLOSE(R.alpha, rtest::mat("t(ref$alpha)"), 1e-8);
    for (const auto& [name, value] : terms)
        EXPECT_NEAR(value, rtest::num("ref$" + name), 1e-8) << name;
    EXPECT_NEAR(R.nse, margnse_(rtest::mat("ref$O"), 20), 1e-10);
    EXPECT_EQ(next, rtest::num("ref$next_normal"));
}

// Posterior means of two runs' draws (rows = parameters) against each other:
// the z-scores with both runs' Monte Carlo errors.
arma::vec zscores(const arma::mat& a, const arma::mat& b) {
    rtest::assign("da", Rcpp::wrap(a));
    rtest::assign("db", Rcpp::wrap(b));
    return rtest::vec(R"(
        se <- function(d) apply(d, 1, sd) / sqrt(coda::effectiveSize(coda::mcmc(t(d))))
        (rowMeans(da) - rowMeans(db)) / sqrt(se(da)^2 + se(db)^2)
    )");
}

}  // namespace

// Short runs (no progress blocks, only the closing lines) against their replay in R: every draw,
// the terms of the log marginal likelihood, the standard error and the next
// normal of the stream (so the likelihood estimates used m and 2500
// orderings). The design is the basis builder's, and the sixth argument of
// the location-and-scale sampler is not read.
TEST(AddDpm, ReplayInR) {
    define_adddpm_reference();
    const Design d = additive(41, 24, "rnorm(n, 0, 0.3)");
    const Priors p{0.5, 1.0, 2.0, 1.5};

    const run a = ls(d, 0.0, 1.5, p, 3, 25, 7);
    double next = rndn_();
    const std::string closing =
        "calculating log-likelihood ...\ndone \n"
        "calculating marginal likelihood and various summaries \n";
    EXPECT_EQ(a.out, closing);
    EXPECT_SAME(a.R.Borig, makebasisdatorig_(d.X, d.Z, d.nknots, d.knottype));
    export_design(d, a.R);
    rtest::eval("set.seed(7); ref <- add_ls_ref(y, B, b0, B0, 1.5, 0.5, 1, 2, 1.5, 3, 25)");
    const vekreg& A = a.R;
    expect_terms(A, next,
                 {{"loglik", A.loglik},
                  {"priorbeta", A.priorbeta},
                  {"prioralph", A.prioralph},
                  {"pdfb", A.pdfb},
                  {"logmarg", A.logmarg}});
    const run u = ls(d, -3.0e7, 1.5, p, 3, 25, 7);
    EXPECT_SAME(u.R.beta, A.beta);
    EXPECT_EQ(u.R.logmarg, A.logmarg);

    const run b = sc(d, 4.0, p, 3, 25, 8);
    next = rndn_();
    EXPECT_EQ(b.out, closing);
    rtest::eval("set.seed(8); ref <- add_sc_ref(y, B, b0, B0, 4, 0.5, 1, 2, 1.5, 3, 25)");
    const vekreg& S = b.R;
    EXPECT_CLOSE(S.s2, rtest::mat("t(ref$s2)"), 1e-8);
    expect_terms(S, next,
                 {{"loglik", S.loglik},
                  {"priorbeta", S.priorbeta},
                  {"priors2", S.priors2},
                  {"prioralph", S.prioralph},
                  {"pdfs2", S.pdfs2},
                  {"pdfb", S.pdfb},
                  {"logmarg", S.logmarg}});
}

// Progress every 500 sweeps counted from the first burn-in sweep, in the
// reduced run from its own first sweep, with the values of those sweeps;
// the same text and draws again from the same seed.
TEST(AddDpm, ProgressAndReproducibility) {
    const Design d = additive(42, 30, "rnorm(n, 0, 0.3)");
    const Priors p;
    const int n0 = 500, m = 1000;
    const auto block = [](const vekreg& R, bool scale) {
        std::ostringstream s;
        s << "this is g1500\nthis is beta1\n" << R.beta.col(m - 1).t() << "\n";
        if (scale) s << "this is s2\n" << R.s2(0, m - 1) << "\n";
        s << "this is alpha\n" << R.alpha(0, m - 1) << "\nthis is number of clusters\n";
        return s.str();
    };
    for (const bool scale : {false, true}) {
        const run a = scale ? sc(d, 5.0, p, n0, m, 3) : ls(d, 0.0, 1.0, p, n0, m, 3);
        const std::vector<std::string> v = lines(a.out);
        const long g500 = find(v, "this is g500"), g1000 = find(v, "this is g1000", g500),
                   g1500 = find(v, "this is g1500", g1000);
        ASSERT_GT(g1500, g1000) << scale;
        ASSERT_GT(g1000, g500) << scale;
        EXPECT_NE(a.out.find(block(a.R, scale)), std::string::npos) << scale;
        const int off = scale ? 2 : 0;
        expect_lines(v, g1500, {{1, "this is beta1"}, {4 + off, "this is alpha"},
                                {6 + off, "this is number of clusters"}, {8 + off, "****************"}});
        EXPECT_GE(std::stoi(v[g1500 + 7 + off]), 1);
        const long r500 = find(v, "this is g in reduced run500", g1500),
                   r1000 = find(v, "this is g in reduced run1000", r500);
        ASSERT_GT(r1000, r500) << scale;
        EXPECT_EQ(r500, g1500 + 9 + off);
        expect_lines(v, r1000, {{1, "this is pdfb"}, {3, "this is pdfa"}, {5, "****************"},
                                {6, "calculating log-likelihood ..."}, {7, "done "},
                                {8, "calculating marginal likelihood and various summaries "}});
        EXPECT_EQ(static_cast<long>(v.size()), r1000 + 9);
        std::ostringstream pdfb;
        pdfb << a.R.pdfb;
        EXPECT_EQ(v[r1000 + 2], pdfb.str());

        const vekreg& R = a.R;
        const arma::uword k = R.Borig.n_cols;
        EXPECT_EQ(arma::size(R.beta), arma::size(k, m));
        EXPECT_EQ(arma::size(R.alpha), arma::size(1, m));
        EXPECT_EQ(arma::size(R.s2), scale ? arma::size(1, m) : arma::size(0, 0));
        EXPECT_EQ(std::isnan(R.priors2), !scale);
        EXPECT_EQ(std::isnan(R.pdfs2), !scale);
        EXPECT_GT(R.nse, 0.0);

        const run b = scale ? sc(d, 5.0, p, n0, m, 3) : ls(d, 0.0, 1.0, p, n0, m, 3);
        EXPECT_EQ(b.out, a.out);
        EXPECT_SAME(b.R.beta, R.beta);
        EXPECT_EQ(b.R.logmarg, R.logmarg);
        EXPECT_EQ(b.R.nse, R.nse);
    }
}

// A concentration and a kappa near 0 leave one cluster with mean near 0:
// the Gaussian regression. Against MCMCregress with its Chib (1995)
// marginal likelihood on the same design, b0, solve(B0) and IG prior, and
// against the exact Gaussian marginal likelihood (given s2, y is
// N(B b0, s2 I + B B0 B'), one integral over s2 remains).
TEST(AddDpm, OneClusterAgreesWithMCMCregress) {
    define_reference();
    const Design d = additive(43, 100, "rnorm(n, 0, 0.4)");
    const Priors p{0.5, 1.0, 1e-3, 1e-3};
    const run r = ls(d, 0.0, 1e-4, p, 500, 3000, 11);
    const vekreg& R = r.R;
    EXPECT_GT(arma::mean(R.alpha.row(0)), 0.0);
    export_design(d, R);
    rtest::eval(R"(
        suppressMessages(library(MCMCpack)); pr <- priors(0.5, 1, 1, 1); set.seed(12)
        fit <- MCMCregress(y ~ B - 1, burnin = 1000, mcmc = 10000, b0 = b0, B0 = solve(B0),
                           c0 = pr$nu0, d0 = pr$d0, marginal.likelihood = "Chib95")
        theirs <- t(as.matrix(fit)[, 1:ncol(B)])
        C <- B %*% B0 %*% t(B); res <- drop(y - B %*% b0)
        f <- function(l) sapply(l, function(v) { s2 <- exp(v)
            U <- chol(s2 * diag(length(y)) + C); z <- backsolve(U, res, transpose = TRUE)
            -sum(log(diag(U))) - length(y) / 2 * log(2 * pi) - sum(z^2) / 2 +
                ldig(s2, pr$nu0 / 2, pr$d0 / 2) + v })
        o <- optimize(f, c(-20, 20), maximum = TRUE)$maximum; M <- f(o)
        exact <- M + log(integrate(function(l) exp(f(l) - M), o - 15, o + 15,
                                   rel.tol = 1e-10)$value)
    )");
    const arma::vec z = zscores(R.beta, rtest::mat("theirs"));
    EXPECT_LT(arma::max(arma::abs(z)), 4.0) << z.t();
    const double chib = rtest::num("attr(fit, 'logmarglike')"), exact = rtest::num("exact");
    EXPECT_NEAR(R.logmarg, chib, R.nse + 0.3) << "nse " << R.nse;
    EXPECT_NEAR(R.logmarg, exact, 4 * R.nse + 0.05) << "nse " << R.nse;
}

// A very large concentration gives every observation its own multiplier
// from Gamma(nu/2, rate nu/2): Student-t errors. Against the parametric
// t regression on the same design and priors.
TEST(AddDpm, LargeConcentrationAgreesWithTRegression) {
    const Design d = additive(44, 100, "0.3 * rt(n, 4)");
    const Priors p{0.1, 0.2, 1e5, 1e4};
    const double nu = 4.0;
    const run r = sc(d, nu, p, 500, 2000, 13);
    const vekreg& R = r.R;
    const vekreg t = seeded(14, [&] {
        return tregnufixed_(d.y, R.Borig, d.b0, d.B0, p.s2mean, p.s2sd, nu, 0, 500, 4000);
    });
    const arma::vec z = zscores(R.beta, t.beta);
    EXPECT_LT(arma::max(arma::abs(z)), 4.0) << z.t();
    EXPECT_LT(std::abs(zscores(R.s2, t.tau2)(0)), 4.0);
    EXPECT_NEAR(R.logmarg, t.logmarg, 4 * std::hypot(R.nse, t.nse) + 0.3)
        << "nse " << R.nse << " " << t.nse;
}

TEST(AddDpm, Errors) {
    const Design d = additive(45, 20, "rnorm(n)");
    const Priors p;
    const auto message = [&](auto change, bool scale, int n0 = 2, int m = 30) {
        Design e = d;
        change(e);
        return thrown([&] { scale ? sc(e, 4.0, p, n0, m, 1) : ls(e, 0.0, 1.0, p, n0, m, 1); });
    };
    const auto keep = [](Design&) {};
    for (const bool scale : {false, true}) {
        const std::string who = scale ? "bayesadddpmreg_" : "bayesadddpmmuis2ireg_";
        EXPECT_EQ(message([](Design& e) { e.B0 = arma::mat(12, 11, arma::fill::eye); }, scale),
                  who + "(): B0 (argument 8) must be 12 x 12 (one row and column per column of "
                        "the design); it is 12 x 11");
        EXPECT_EQ(message([](Design& e) { e.B0 = -e.B0; }, scale),
                  who + "(): B0 (argument 8) must be a positive definite covariance matrix; its "
                        "Cholesky factorisation fails, so it has no inverse to serve as the "
                        "prior precision");
        EXPECT_EQ(message([](Design& e) { e.b0.zeros(13); }, scale),
                  who + "(): b0 (argument 7) must hold one prior mean per column of the design, "
                        "12, not 13");
        EXPECT_EQ(message([](Design& e) { e.X.col(1).zeros(); }, scale),
                  who + "(): the design of X (argument 2) and Z (argument 3) must have linearly "
                        "independent columns for the least-squares start (B'B)^-1 B'y: its rank "
                        "is 11 for 12 columns, counting singular values of its columns scaled to "
                        "unit length below " +
                      kv::showvalue(std::sqrt(12 * arma::datum::eps)) +
                      " of the largest; column 2 of X (argument 2) is all zero");
        for (const auto& [n0, m] : {std::pair{-1, 30}, {0, 0}})
            EXPECT_EQ(message(keep, scale, n0, m),
                      who + "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
        // the standard error's 20 lags need 21 kept sweeps
        EXPECT_EQ(message(keep, scale, 2, 10),
                  who + "(): needs m > 20 kept sweeps, the lag window of the numerical standard "
                        "error; m is 10");
    }
    Design e = d;
    EXPECT_ERROR(sc(e, 0.0, p, 2, 30, 1), std::invalid_argument,
                 "bayesadddpmreg_(): the degrees of freedom must be > 0 and finite");
    // as many observations as coefficients: no residual variance to start from
    e.y = e.y.head(12);
    e.X = e.X.head_rows(12);
    e.Z = e.Z.head_rows(12);
    EXPECT_ERROR(sc(e, 4.0, p, 2, 30, 1), std::invalid_argument,
                 "bayesadddpmreg_(): needs more observations (12) than regressors (12)");
}

// Cluster variances held near a tight prior mean: some reduced runs stay in
// narrow modes far from betabar, and the location-and-scale sampler's
// estimate comes out above -(n/2) log(2 pi d0 / (nu0 + n - 1)), which no
// log p(y) of the mixture exceeds (the bound computed here from the prior
// moments). Those runs, and only those, carry nse = +Inf; logmarg stays as
// estimated.
TEST(AddDpm, LogMarginalLikelihoodAboveTheMixtureBoundCarriesAnInfiniteNse) {
    const Design d = design(
        "set.seed(11); n <- 60; Z <- cbind(runif(n), runif(n)); X <- cbind(1, rnorm(n));"
        "y <- drop(X %*% c(1, -0.5) + sin(2 * pi * Z[, 1]) + (Z[, 2] - 0.5)^2 +"
        "          rnorm(n, sd = 0.3))",
        {8, 6}, {1, 1}, 10.0);
    struct Case {
        double s2mean;
        std::vector<int> above;
    };
    for (const Case& c : {Case{1.0, {}}, Case{1e-5, {3}}, Case{1e-7, {1, 2, 4, 5}}}) {
        rtest::put("s2mean", c.s2mean);
        const double bound = rtest::num(
            "a <- (s2mean / (s2mean / 10))^2 + 2; nu0 <- 2 * a; d0 <- 2 * (a - 1) * s2mean;"
            "-length(y) / 2 * log(2 * pi * d0 / (nu0 + length(y) - 1))");
        std::vector<int> above;
        for (int seed = 1; seed <= 5; ++seed) {
            const run r = ls(d, 0.0, 1.0, Priors{c.s2mean, c.s2mean / 10, 1.0, 1.0}, 500, 2000,
                             seed);
            const vekreg& R = r.R;
            SCOPED_TRACE("s2mean " + std::to_string(c.s2mean) + " seed " + std::to_string(seed));
            EXPECT_TRUE(std::isfinite(R.logmarg));
            if (R.logmarg > bound) above.push_back(seed);
            EXPECT_EQ(R.nse == arma::datum::inf, R.logmarg > bound) << R.logmarg << " " << R.nse;
            EXPECT_EQ(std::isfinite(R.nse), R.logmarg <= bound);
        }
        EXPECT_EQ(above, c.above) << "s2mean " << c.s2mean;
    }
}

// A concentration or variance prior of sd 1e-30 and 1e-100 about 0.3 holds
// its parameter there, far below the spacing of doubles at the posterior
// mean: the log marginal likelihood stays that of the fit at sd 1e-6 within
// a few nse (before, exactly 0: the huge prior ordinate swallowed the rest).
TEST(AddDpm, TightPriorsHoldTheirParameter) {
    const Design d = additive(43, 30, "rnorm(n, 0, 0.3)");
    for (const bool scale : {false, true})
        for (const bool alpha : {true, false}) {
            if (!alpha && !scale) continue;  // the location-and-scale fit has no s2 ordinate
            const auto fit = [&](double sd) {
                Priors p;
                p.alphamean = 0.3;
                p.alphasd = alpha ? sd : 0.3;
                if (!alpha) {
                    p.s2mean = 0.3;
                    p.s2sd = sd;
                }
                return scale ? sc(d, 5.0, p, 50, 300, 4) : ls(d, 0.0, 1.0, p, 50, 300, 4);
            };
            const run ref = fit(1e-6);
            for (double sd : {1e-30, 1e-100}) {
                SCOPED_TRACE(std::string(scale ? "scale" : "location and scale") +
                             (alpha ? ", alphasd " : ", s2sd ") + std::to_string(std::log10(sd)));
                const run r = fit(sd);
                ASSERT_TRUE(std::isfinite(r.R.logmarg) && std::isfinite(r.R.nse));
                EXPECT_NE(r.R.logmarg, 0.0);
                EXPECT_NEAR(r.R.logmarg, ref.R.logmarg, 4 * std::max(r.R.nse, ref.R.nse));
            }
        }
}
