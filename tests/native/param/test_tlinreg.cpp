#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "rdata/nse.h"
#include "reference.h"

using rtest::put;

namespace {

class TLinReg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ptest::define_reference();
        // the exact log marginal likelihood of the t model with one
        // coefficient: a 2-D integral over (beta, log tau2) on a fine grid
        // around the posterior mode (the integrand is smooth and decays fast,
        // so the plain sum is accurate to far below the tolerances)
        rtest::eval(
            "texact <- function(y, x, b0, B0, nu0, d0, nu) {"
            "  f <- function(p) { t2 <- exp(p[2]);"
            "    sum(dt((y - x * p[1]) / sqrt(t2), nu, log = TRUE))"
            "    - length(y) * p[2] / 2 + dnorm(p[1], b0, sqrt(B0), log = TRUE) +"
            "    ldig(t2, nu0 / 2, d0 / 2) + p[2] };"
            "  o <- optim(c(sum(x * y) / sum(x^2), log(var(y))), f, control = list(fnscale = -1),"
            "    hessian = TRUE); s <- sqrt(diag(solve(-o$hessian)));"
            "  b <- seq(o$par[1] - 9 * s[1], o$par[1] + 9 * s[1], length.out = 401);"
            "  l <- seq(o$par[2] - 9 * s[2], o$par[2] + 9 * s[2], length.out = 401);"
            "  L <- outer(b, l, Vectorize(function(u, v) f(c(u, v)))); M <- max(L);"
            "  M + log(sum(exp(L - M)) * diff(b)[1] * diff(l)[1]) }");
    }
};

ptest::Data tiny() {
    return ptest::data(
        "set.seed(6); x <- runif(12, -500, 700); X <- cbind(1, x);"
        "y <- 1 + 0.01 * x + rt(12, 4); b0 <- c(0, 0); B0 <- diag(c(25, 0.01))");
}

vekreg fixed(const ptest::Data& d, double nu, int every, int nburn, int m, int seed,
             double t2m = 2.0, double t2sd = 1.5) {
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    return seeded(seed,
                  [&] { return tregnufixed_(d.y, d.X, b0, B0, t2m, t2sd, nu, every, nburn, m); });
}

vekreg grid(const ptest::Data& d, const arma::vec& g, const arma::vec& p, int nburn, int m,
            int seed) {
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    return seeded(seed, [&] { return treg_(d.y, d.X, b0, B0, 2.0, 1.5, g, p, nburn, m); });
}

void expect_replayed(const vekreg& r, double next, const std::string& what) {
    EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-9) << what;
    EXPECT_CLOSE(r.tau2, rtest::mat("t(ref$tau2)"), 1e-9) << what;
    for (const auto& [name, value] :
         {std::pair{"loglik", r.loglik}, {"priorbeta", r.priorbeta}, {"priortau2", r.priortau2},
          {"pdftau2", r.pdftau2}, {"pdfb", r.pdfb}, {"logmarg", r.logmarg}})
        EXPECT_NEAR(value, rtest::num(std::string("ref$") + name), 1e-8) << what << " " << name;
    EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-12) << what;
    EXPECT_EQ(next, rtest::num("ref$next_normal")) << what;
    EXPECT_TRUE(r.s2.is_empty()) << what;
}

// Both samplers replayed in R: the least-squares start is the first beta of
// the weights, treg_ draws nu first in every sweep; the reduced runs continue
// the chain. A grid value of prior weight 0 is never drawn.
TEST_F(TLinReg, ReplaysInR) {
    const ptest::Data d = tiny();
    rtest::eval("pr <- igpair(2, 1.5)");
    for (const int nburn : {0, 3}) {
        const vekreg r = fixed(d, 4.5, 1000, nburn, 25, 12);
        const double next = rtest::num("rnorm(1)");
        rtest::eval("set.seed(12); ref <- treg_ref(y, X, b0, B0, pr$nu0, pr$d0, 4.5, NULL, NULL, " +
                    std::to_string(nburn) + ", 25)");
        expect_replayed(r, next, "tregnufixed_");
        EXPECT_TRUE(r.nu.is_empty() && r.nuprob.is_empty());
    }
    const arma::vec g{3, 8, 20}, p{0.3, 0.0, 0.7};
    const vekreg r = grid(d, g, p, 3, 25, 13);
    const double next = rtest::num("rnorm(1)");
    rtest::eval("set.seed(13); ref <- treg_ref(y, X, b0, B0, pr$nu0, pr$d0, NULL, c(3, 8, 20),"
                "c(0.3, 0, 0.7), 3, 25)");
    expect_replayed(r, next, "treg_");
    EXPECT_SAME(r.nu, rtest::mat("t(ref$nu)"));
    EXPECT_CLOSE(r.nuprob, rtest::mat("ref$nuprob"), 1e-10);
    EXPECT_TRUE(arma::all(r.nu.row(0) != 8.0));
    EXPECT_SAME(r.nuprob.row(1), arma::zeros<arma::rowvec>(r.nuprob.n_cols));
}

// With nu = 200 the t model is all but the Gaussian one.
TEST_F(TLinReg, LargeNuApproachesGaussian) {
    const ptest::Data d = ptest::data(
        "set.seed(41); x <- runif(50, -200, 800); X <- cbind(1, x);"
        "y <- 5 + 0.003 * x + rnorm(50); b0 <- c(0, 0); B0 <- diag(c(50, 0.01))");
    const vekreg t = fixed(d, 200, 0, 200, 5000, 3);
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    const vekreg g = seeded(3, [&] { return gaussreg_(d.y, d.X, b0, B0, 2.0, 1.5, 200, 5000); });
    EXPECT_NEAR(t.logmarg, g.logmarg, 0.05 + 4 * (t.nse + g.nse));
    const arma::vec sd = arma::stddev(g.beta, 0, 1);
    EXPECT_TRUE(arma::all(arma::abs(arma::mean(t.beta, 1) - arma::mean(g.beta, 1)) < 0.1 * sd));
    EXPECT_NEAR(arma::mean(t.tau2.row(0)), arma::mean(g.s2.row(0)), 0.03 * arma::mean(g.s2.row(0)));
}

// One coefficient, n = 40: the log marginal likelihood of each fixed nu
// against the 2-D quadrature, and treg_ on a two-point grid against the
// prior-weighted sum of the fixed-nu marginal likelihoods, its grid
// probabilities against their normalised terms.
TEST_F(TLinReg, MarginalLikelihoodsAgainstQuadrature) {
    const ptest::Data d = ptest::data(
        "set.seed(42); x <- runif(40, 10, 300); X <- cbind(x);"
        "y <- 0.02 * x + rt(40, 3) * 0.8; b0 <- 0; B0 <- matrix(0.01)");
    rtest::eval("pr <- igpair(2, 1.5)");
    const arma::vec g{3, 30}, prior{0.4, 0.6};
    arma::vec lm(2), nse(2);
    for (int j = 0; j < 2; ++j) {
        const vekreg r = fixed(d, g(j), 0, 500, 5000, 7 + j);
        put("nu", g(j));
        const double exact = rtest::num("texact(y, x, b0, B0[1, 1], pr$nu0, pr$d0, nu)");
        EXPECT_NEAR(r.logmarg, exact, 4 * r.nse + 0.01) << "nu " << g(j);
        lm(j) = r.logmarg;
        nse(j) = r.nse;
    }
    const vekreg r = grid(d, g, prior, 500, 10000, 9);
    const double mx = lm.max();
    const arma::vec post = prior % arma::exp(lm - mx) / arma::accu(prior % arma::exp(lm - mx));
    EXPECT_NEAR(r.logmarg, mx + std::log(arma::accu(prior % arma::exp(lm - mx))),
                0.03 + 4 * (r.nse + nse.max()));
    const arma::vec pbar = arma::mean(r.nuprob, 1);
    EXPECT_NEAR(pbar(0), post(0), 0.03);
    // the drawn nu follow the probabilities they were drawn from
    EXPECT_NEAR(arma::mean(arma::conv_to<arma::rowvec>::from(r.nu.row(0) == 3.0)), pbar(0), 0.03);
}

// Twenty runs on fixed data: the run-to-run spread of logmarg matches the
// reported nse, which carries the error of the averaged grid probability of
// nustar beside those of the two ordinates (without it the spread is 1.8
// times the nse here).
TEST_F(TLinReg, StandardErrorMatchesRunToRunSpread) {
    const ptest::Data d = ptest::data(
        "set.seed(31); x <- runif(30, 10, 300); X <- cbind(1, x);"
        "y <- 2 + 0.02 * x + rt(30, 4); b0 <- c(0, 0); B0 <- diag(c(100, 0.01))");
    const int runs = 20;
    arma::vec lm(runs), nse(runs);
    for (int s = 0; s < runs; ++s) {
        const vekreg r = grid(d, {2, 30}, {0.5, 0.5}, 200, 2000, 40 + s);
        lm(s) = r.logmarg;
        nse(s) = r.nse;
    }
    ptest::expect_spread_within_nse(lm, nse);
}

// printevery sweeps apart, burn-in included; an interval of 0 or less
// prints nothing and divides by nothing.
TEST_F(TLinReg, PrintsEveryInterval) {
    const ptest::Data d = tiny();
    const int nburn = 4, m = 21;
    struct Case {
        int every, blocks;
    };
    for (const Case c : {Case{1, nburn + m}, Case{nburn + m, 1}, Case{7, 3}, Case{0, 0},
                         Case{-3, 0}}) {
        std::string out;
        const vekreg r = quietly([&] { return fixed(d, 5, c.every, nburn, m, 1); }, &out);
        int blocks = 0;
        for (auto at = out.find("this is g"); at != std::string::npos;
             at = out.find("this is g", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << "every " << c.every;
        if (c.every == nburn + m) {
            std::ostringstream want;
            want << "this is g25\nthis is beta\n" << r.beta.col(m - 1).t() << "\nthis is tau2\n"
                 << r.tau2(0, m - 1) << "\n****************\n";
            EXPECT_EQ(out, want.str());
        }
    }
}

// A grid of one value: nu never changes and the grid terms vanish.
TEST_F(TLinReg, OneGridValue) {
    const ptest::Data d = tiny();
    const vekreg r = grid(d, arma::vec{6.0}, arma::vec{1.0}, 0, 30, 4);
    EXPECT_SAME(r.nu.row(0), arma::rowvec(r.nu.n_cols, arma::fill::value(6.0)));
    EXPECT_SAME(r.nuprob.row(0), arma::ones<arma::rowvec>(r.nuprob.n_cols));
    EXPECT_NEAR(r.logmarg, r.loglik + r.priorbeta + r.priortau2 - (r.pdftau2 + r.pdfb), 1e-12);
}

TEST_F(TLinReg, RejectsBadRunsBeforeSampling) {
    const ptest::Data d = tiny();
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    const arma::mat X = d.X.rows(0, 1);
    const arma::vec y = d.y.rows(0, 1), g{4, 8}, p{0.5, 0.5};
    rtest::eval("set.seed(1); s0 <- .Random.seed");
    EXPECT_ERROR(seeded(1, [&] { return tregnufixed_(y, X, b0, B0, 2, 1, 5, 1, 0, 30); }),
                 std::invalid_argument,
                 "tregnufixed_(): needs more observations (2) than regressors (2)");
    for (const double nu : {0.0, -1.0, arma::datum::nan, arma::datum::inf})
        EXPECT_ERROR(seeded(1, [&] { return tregnufixed_(d.y, d.X, b0, B0, 2, 1, nu, 1, 0, 30); }),
                     std::invalid_argument,
                     "tregnufixed_(): the degrees of freedom must be > 0 and finite");
    EXPECT_ERROR(seeded(1, [&] { return treg_(d.y, d.X, b0, B0, 2, 1, g, p, 0, 0); }),
                 std::invalid_argument, "treg_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
    EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
}

}  // namespace
