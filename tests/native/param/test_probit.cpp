#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "rdata/nse.h"
#include "reference.h"

using rtest::put;

namespace {

class Probit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ptest::define_reference(); }
};

// The three samplers by link: "probit", "t" (nu fixed) or "grid".
struct Link {
    std::string kind;
    double nu;
    arma::vec grid, prior;
};

vekreg run(const Link& l, const ptest::Data& d, int n0, int m, int seed) {
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    return seeded(seed, [&] {
        if (l.kind == "probit") return binprobit_(d.y, d.X, b0, B0, n0, m);
        if (l.kind == "t") return bintprobitnufixed_(d.y, d.X, b0, B0, l.nu, n0, m);
        return bintprobit_(d.y, d.X, b0, B0, l.grid, l.prior, n0, m);
    });
}

ptest::Data tiny() {
    return ptest::data(
        "set.seed(3); x <- runif(20, -600, 900); X <- cbind(1, x);"
        "y <- as.numeric(0.2 + 0.002 * x + rnorm(20) > 0); b0 <- c(0, 0);"
        "B0 <- diag(c(4, 1e-5))");
}

// Each sampler replayed in R draw by draw: the utilities, the weights (t
// links), the coefficient draws with the fixed factor of the probit, the
// grid draw of nu first in bintprobit_, followed by the fixed-nu sweep at
// the new nu, and its reduced run.
TEST_F(Probit, ReplaysInR) {
    const ptest::Data d = tiny();
    const Link links[] = {{"probit", 0, {}, {}},
                          {"t", 4.0, {}, {}},
                          {"grid", 0, {2, 5, 40}, {0.2, 0.3, 0.5}}};
    for (const Link& l : links) {
        for (const int n0 : {0, 3}) {
            const vekreg r = run(l, d, n0, 25, 17);
            const double next = rtest::num("rnorm(1)");
            put("nu", l.nu);
            put("grid", l.grid);
            put("prior", l.prior);
            rtest::eval("set.seed(17); ref <- binprobit_ref(y, X, b0, B0, '" + l.kind +
                        "', nu, grid, prior, " + std::to_string(n0) + ", 25)");
            EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-9) << l.kind;
            for (const auto& [name, value] :
                 {std::pair{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"pdfb", r.pdfb},
                  {"logmarg", r.logmarg}})
                EXPECT_NEAR(value, rtest::num(std::string("ref$") + name), 1e-8)
                    << l.kind << " " << name;
            EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-12) << l.kind;
            EXPECT_EQ(next, rtest::num("ref$next_normal")) << l.kind;
            if (l.kind == "grid") {
                EXPECT_SAME(r.nu, rtest::mat("t(ref$nu)"));
                EXPECT_CLOSE(r.nuprob, rtest::mat("ref$nuprob"), 1e-10);
            } else {
                EXPECT_TRUE(r.nu.is_empty() && r.nuprob.is_empty());
            }
            EXPECT_TRUE(r.s2.is_empty() && std::isnan(r.priors2));
        }
    }
}

// The probit against MCMCprobit with its Chib (1995) marginal likelihood and
// against bayesm's rbprobitGibbs.
TEST_F(Probit, AgreesWithMCMCprobitAndBayesm) {
    const ptest::Data d = ptest::data(
        "set.seed(51); n <- 200; x <- runif(n, -300, 500); X <- cbind(1, x, rnorm(n));"
        "y <- as.numeric(drop(X %*% c(0.3, 0.003, -0.6)) + rnorm(n) > 0);"
        "b0 <- c(0, 0, 0); B0 <- diag(c(4, 1e-4, 4))");
    const vekreg r = run({"probit", 0, {}, {}}, d, 500, 10000, 6);
    rtest::eval("suppressMessages({ library(MCMCpack); library(bayesm) }); set.seed(6);"
                "fit <- MCMCprobit(y ~ X - 1, burnin = 500, mcmc = 10000, b0 = b0,"
                "  B0 = solve(B0), marginal.likelihood = 'Chib95');"
                "invisible(capture.output(bm <- rbprobitGibbs(Data = list(y = y, X = X),"
                "  Prior = list(betabar = b0, A = solve(B0)),"
                "  Mcmc = list(R = 10500, nprint = 0))));"
                "bmd <- bm$betadraw[-(1:500), ];"
                "se <- function(D) apply(D, 2, sd) / sqrt(coda::effectiveSize(D))");
    put("ours", r.beta);
    const arma::vec mine = arma::mean(r.beta, 1);
    const arma::vec mc = rtest::vec("colMeans(fit)"), bm = rtest::vec("colMeans(bmd)");
    const arma::vec se0 = rtest::vec("se(t(ours))"), se1 = rtest::vec("se(as.matrix(fit))"),
                    se2 = rtest::vec("se(bmd)");
    for (arma::uword j = 0; j < 3; ++j) {
        EXPECT_NEAR(mine(j), mc(j), 4 * std::hypot(se0(j), se1(j))) << j;
        EXPECT_NEAR(mine(j), bm(j), 4 * std::hypot(se0(j), se2(j))) << j;
    }
    EXPECT_NEAR(r.logmarg, rtest::num("attr(fit, 'logmarglike')"), 4 * r.nse + 0.05);
}

// On a two-point grid the grid probabilities of bintprobit_ against the
// posterior probabilities prior_g exp(logmarg_g) / sum from the fixed-nu
// sampler, within Monte Carlo error, with its log marginal likelihood
// against the prior-weighted sum. Drawing the utilities given the weights of
// the sweep before (drawn at the old nu) puts about 0.96 on nu = 1.5 here
// against 0.88, which this catches.
TEST_F(Probit, GridProbabilitiesMatchFixedNuMarginals) {
    const ptest::Data d = ptest::data(
        "set.seed(52); n <- 300; x <- runif(n, -400, 400); X <- cbind(1, x);"
        "y <- as.numeric(0.5 + 0.01 * x + rt(n, 1) > 0); b0 <- c(0, 0);"
        "B0 <- diag(c(10, 1e-3))");
    const arma::vec g{1.5, 40}, prior{0.5, 0.5};
    arma::vec lm(2), nse(2);
    for (int j = 0; j < 2; ++j) {
        const vekreg r = run({"t", g(j), {}, {}}, d, 500, 8000, 20 + j);
        lm(j) = r.logmarg;
        nse(j) = r.nse;
    }
    const vekreg r = run({"grid", 0, g, prior}, d, 500, 8000, 23);
    const arma::vec e = prior % arma::exp(lm - lm.max());
    const arma::vec post = e / arma::accu(e);
    put("p1", arma::vec(r.nuprob.row(0).t()));
    const double sep = rtest::num("sd(p1) / sqrt(coda::effectiveSize(p1))");
    const double tol = 2.5 * std::hypot(sep, post(0) * post(1) * std::hypot(nse(0), nse(1)));
    const arma::vec pbar = arma::mean(r.nuprob, 1);
    EXPECT_NEAR(pbar(0), post(0), tol) << "pbar " << pbar.t() << "post " << post.t();
    EXPECT_NEAR(r.logmarg, lm.max() + std::log(arma::accu(e)), 4 * (r.nse + nse.max()) + 0.05);
}

// Twenty runs on fixed data: the run-to-run spread of logmarg matches the
// reported nse, which carries the error of the averaged grid probability of
// the chosen nu beside that of the beta ordinate (without it the spread is
// 1.8 times the nse here).
TEST_F(Probit, StandardErrorMatchesRunToRunSpread) {
    const ptest::Data d = ptest::data(
        "set.seed(6); n <- 100; X <- matrix(1, n, 1); y <- as.numeric(0.8 + rt(n, 1) > 0);"
        "b0 <- 0.5; B0 <- matrix(0.25)");
    const Link grid{"grid", 0, {0.5, 1, 2, 4, 8, 40}, arma::vec(6, arma::fill::value(1.0 / 6))};
    const int runs = 20;
    arma::vec lm(runs), nse(runs);
    for (int s = 0; s < runs; ++s) {
        const vekreg r = run(grid, d, 200, 2000, 70 + s);
        lm(s) = r.logmarg;
        nse(s) = r.nse;
    }
    ptest::expect_spread_within_nse(lm, nse);
}

// A grid of one value: nu is that value throughout, its probability 1, and
// the grid terms of the log marginal likelihood are log prior - log 1.
TEST_F(Probit, OneGridValue) {
    const ptest::Data d = tiny();
    const vekreg r = run({"grid", 0, {7.0}, {0.25}}, d, 0, 30, 2);
    EXPECT_SAME(r.nu.row(0), arma::rowvec(r.nu.n_cols, arma::fill::value(7.0)));
    EXPECT_SAME(r.nuprob.row(0), arma::ones<arma::rowvec>(r.nuprob.n_cols));
    EXPECT_NEAR(r.logmarg, r.loglik + r.priorbeta + std::log(0.25) - r.pdfb, 1e-12);
}

TEST_F(Probit, RejectsBadRunLengthsAndDegreesOfFreedom) {
    const ptest::Data d = tiny();
    for (const auto& [n0, m] : {std::pair{-1, 30}, {0, 0}}) {
        EXPECT_ERROR(run({"probit", 0, {}, {}}, d, n0, m, 1), std::invalid_argument,
                     "binprobit_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
        EXPECT_ERROR(run({"t", 3, {}, {}}, d, n0, m, 1), std::invalid_argument,
                     "bintprobitnufixed_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
    }
    for (const double nu : {0.0, arma::datum::nan, arma::datum::inf})
        EXPECT_ERROR(run({"t", nu, {}, {}}, d, 0, 30, 1), std::invalid_argument,
                     "bintprobitnufixed_(): the degrees of freedom must be > 0 and finite");
}

}  // namespace

// Every response 1 under a wide prior: the posterior of the intercept runs
// far out, and in some runs the beta ordinate's average misses betabar and
// logmarg comes out above 0, which no log p(y) of a 0/1 response reaches.
// Those runs, and only those, carry nse = +Inf; logmarg itself stays as
// estimated. The grid sampler's prior weights are not normalised: scaled by 3
// they move logmarg by log 3 and its bound with it.
TEST_F(Probit, LogMarginalLikelihoodAboveZeroCarriesAnInfiniteNse) {
    const ptest::Data d = ptest::data(
        "set.seed(4); n <- 60; x <- rnorm(n); X <- cbind(1, x); y <- rep(1, n);"
        "b0 <- c(0, 0); B0 <- diag(2) * 100");
    struct Case {
        Link link;
        int seeds;
        std::vector<int> above;
    };
    const Case cases[] = {{{"probit", 0, {}, {}}, 3, {3}},
                          {{"t", 1.0, {}, {}}, 6, {1, 2, 6}},
                          {{"grid", 0, {2, 5, 40}, {0.2, 0.3, 0.5}}, 3, {1, 3}}};
    for (const Case& c : cases) {
        std::vector<int> above;
        for (int seed = 1; seed <= c.seeds; ++seed) {
            const vekreg r = run(c.link, d, 100, 400, seed);
            SCOPED_TRACE(c.link.kind + " seed " + std::to_string(seed));
            EXPECT_TRUE(std::isfinite(r.logmarg));
            if (r.logmarg > 0.0) above.push_back(seed);
            EXPECT_EQ(r.nse == arma::datum::inf, r.logmarg > 0.0) << r.logmarg << " " << r.nse;
            EXPECT_EQ(std::isfinite(r.nse), r.logmarg <= 0.0);
        }
        EXPECT_EQ(above, c.above) << c.link.kind;
    }
    const Link grid{"grid", 0, {2, 5, 40}, {0.2, 0.3, 0.5}};
    const Link scaled{"grid", 0, {2, 5, 40}, {0.6, 0.9, 1.5}};
    for (int seed = 1; seed <= 3; ++seed) {
        const vekreg a = run(grid, d, 100, 400, seed), b = run(scaled, d, 100, 400, seed);
        EXPECT_SAME(b.beta, a.beta);
        EXPECT_NEAR(b.logmarg, a.logmarg + std::log(3.0), 1e-9 * std::abs(a.logmarg));
        EXPECT_EQ(b.nse == arma::datum::inf, a.nse == arma::datum::inf) << seed;
    }
}
