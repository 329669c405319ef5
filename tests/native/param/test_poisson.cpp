#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../updates/fixtures.h"
#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "replay.h"
#include "rsession.h"

using rtest::put;

namespace {

// In R, the chain written out from its definition: a Student-t proposal
// (normals, then the chi-square) around the mode, its kernel and density by
// mvtnorm, one uniform; then the kept draws' and the fresh proposals'
// acceptance probabilities at the posterior mean. rate[t] is the share of
// accepted steps among sweeps 1 .. t.
void define_poissreplay() {
    rtest::eval(
        "poissreplay <- function(y, X, o, b0, B0, nu, n0, m, mode, B1, B1inv) {"
        "  k <- ncol(X); U <- chol((B1 + t(B1)) / 2);"
        "  lpost <- function(b) { eta <- drop(X %*% b) + o;"
        "    sum(dpois(y, exp(eta), log = TRUE)) + mvtnorm::dmvnorm(b, b0, B0, log = TRUE) };"
        "  lq <- function(b) mvtnorm::dmvt(b, mode, solve(B1inv), df = nu, log = TRUE);"
        "  prop <- function() { z <- rnorm(k); w <- rchisq(1, nu); mode + drop(t(U) %*% z) / sqrt(w / nu) };"
        "  beta <- mode; lp <- lpost(beta); lqc <- lq(beta); acc <- 0;"
        "  draws <- matrix(0, m, k); lps <- lqs <- numeric(m); rate <- numeric(n0 + m);"
        "  for (i in seq(-n0, m - 1)) { p <- prop(); lpp <- lpost(p); lqp <- lq(p);"
        "    if (log(runif(1)) <= lpp - lp + lqc - lqp) { beta <- p; lp <- lpp; lqc <- lqp; acc <- acc + 1 };"
        "    t <- i + n0 + 1; rate[t] <- acc / t;"
        "    if (i >= 0) { draws[i + 1, ] <- beta; lps[i + 1] <- lp; lqs[i + 1] <- lqc } };"
        "  bbar <- colMeans(draws); lpbar <- lpost(bbar); lqbar <- lq(bbar);"
        "  a <- pmin(0, lqs + lpbar - lps - lqbar);"
        "  b <- sapply(seq_len(m), function(g) { p <- prop(); min(0, lpost(p) + lqbar - lpbar - lq(p)) });"
        "  lavg <- function(x) { mx <- max(x); mx + log(mean(exp(x - mx))) };"
        "  pdfb <- lqbar + lavg(a) - lavg(b);"
        "  loglik <- sum(dpois(y, exp(drop(X %*% bbar) + o), log = TRUE));"
        "  prior <- mvtnorm::dmvnorm(bbar, b0, B0, log = TRUE);"
        "  list(draws = draws, rate = rate, accepted = acc, pdfb = pdfb, loglik = loglik, prior = prior,"
        "       logmarg = loglik + prior - pdfb) }");
}

struct Fit {
    arma::vec y, o, b0;
    arma::mat X, B0;
    double nu;
    vekreg run(double d, int n0, int m) const { return poissreg_(y, X, o, b0, B0, nu, d, n0, m); }
};

// Eight counts, a covariate on [100, 900] and an exposure offset.
Fit tiny() {
    Fit f;
    f.y = {3, 0, 7, 12, 2, 5, 21, 9};
    f.X = arma::join_rows(arma::ones(8),
                          arma::vec{120.0, 310.0, 455.0, 610.0, 150.0, 380.0, 870.0, 520.0});
    f.o = arma::log(arma::vec{1.0, 0.6, 2.0, 2.5, 1.2, 1.4, 3.0, 1.8});
    f.b0 = {0.0, 0.0};
    f.B0 = arma::diagmat(arma::vec{4.0, 1e-5});
    f.nu = 4.0;
    return f;
}

// y, X, o, b0 and B0 as R holds them.
Fit fit_from_r(double nu) {
    Fit f;
    f.y = rtest::vec("y");
    f.X = rtest::mat("X");
    f.o = rtest::vec("o");
    f.b0 = rtest::vec("b0");
    f.B0 = rtest::mat("B0");
    f.nu = nu;
    return f;
}

void to_r(const Fit& f) {
    put("y", f.y);
    put("X", f.X);
    put("o", f.o);
    put("b0", f.b0);
    put("B0", f.B0);
    put("nu", f.nu);
}

}  // namespace

TEST(PoissonSampler, ReplaysDrawByDrawAndPrintsTheRate) {
    define_poissreplay();
    const Fit f = tiny();
    to_r(f);
    const vekreg M = betanewtpoiss_(f.y, f.X, f.o, f.b0, arma::inv(f.B0));
    put("mode", M.betamode);
    put("B1", M.B1);
    put("B1inv", M.B1inv);
    const int n0 = 3, m = 7;
    for (double d : {2.5, 0.0, 3.5, 10.0}) {  // blocks after the burn-in only
        std::string out;
        const vekreg r = quietly([&] { return seeded(77, [&] { return f.run(d, n0, m); }); }, &out);
        rtest::eval("set.seed(77); R <- poissreplay(y, X, o, b0, B0, nu, 3, 7, mode, B1, B1inv)");

        // one row per kept sweep
        EXPECT_CLOSE(r.beta, rtest::mat("R$draws"), 1e-9) << d;
        EXPECT_NEAR(r.pdfb, rtest::num("R$pdfb"), 1e-9);
        EXPECT_NEAR(r.loglik, rtest::num("R$loglik"), 1e-9);
        EXPECT_NEAR(r.priorbeta, rtest::num("R$prior"), 1e-9);
        EXPECT_NEAR(r.logmarg, rtest::num("R$logmarg"), 1e-9);
        EXPECT_EQ(r.logmarg, r.loglik + r.priorbeta - r.pdfb);
        EXPECT_TRUE(std::isnan(r.nse));
        EXPECT_TRUE(r.s2.is_empty() && r.b1.is_empty());

        // a block where t/d is whole: the state after sweep t and the share accepted so far
        const arma::vec rate = rtest::vec("R$rate");
        std::ostringstream want;
        for (int t = 1; t <= n0 + m; ++t) {
            const double q = t / d;
            if (d == 0.0 || q != std::round(q)) continue;
            want << "this is g" << t << "\nthis is beta1\n" << r.beta.row(t - n0 - 1)
                 << "\nthis is MH rate\n" << rate(t - 1) << "\n****************\n";
        }
        EXPECT_EQ(out, want.str()) << d;
    }
    // the fixture mixes acceptances and rejections
    EXPECT_GE(rtest::num("R$accepted"), 1.0);
    EXPECT_LE(rtest::num("R$accepted"), 9.0);
}

TEST(PoissonSampler, MatchesMcmcpoissonWithoutOffset) {
    // covariates on moderate ranges: with one on [0, 1000] MCMCpoisson's
    // Laplace value is itself 0.17 from the quadrature (see the next test)
    rtest::eval(
        "set.seed(5); n <- 300; X <- cbind(1, rnorm(n), runif(n, -2, 2));"
        "y <- rpois(n, exp(0.4 + 0.3 * X[, 2] - 0.25 * X[, 3])); b0 <- c(0, 0.5, 0);"
        "B0 <- diag(c(10, 1, 2)); B0[2, 3] <- B0[3, 2] <- 0.3;"
        "suppressMessages(library(MCMCpack));"
        "ref <- MCMCpoisson(y ~ X - 1, b0 = b0, B0 = solve(B0), burnin = 1000, mcmc = 20000,"
        "                   marginal.likelihood = 'Laplace', seed = 11);"
        "refmean <- colMeans(ref); refse <- apply(ref, 2, sd) / sqrt(coda::effectiveSize(ref))");
    rtest::eval("o <- rep(0, n)");
    const Fit f = fit_from_r(6.0);
    const vekreg r = seeded(12, [&] { return f.run(0.0, 500, 10000); });
    ASSERT_EQ(r.beta.n_rows, 10000u);
    ASSERT_EQ(r.beta.n_cols, 3u);
    put("draws", r.beta);
    const arma::vec mean = arma::mean(r.beta, 0).t();
    const arma::vec se =
        rtest::vec("apply(draws, 2, sd) / sqrt(coda::effectiveSize(coda::mcmc(draws)))");
    const arma::vec refmean = rtest::vec("refmean"), refse = rtest::vec("refse");
    for (int j = 0; j < 3; ++j)
        EXPECT_LT(std::abs(mean(j) - refmean(j)), 4.0 * std::hypot(se(j), refse(j))) << j;
    EXPECT_NEAR(r.logmarg, rtest::num("attr(ref, 'logmarglike')"), 0.1);
    // loglik and priorbeta are taken at the column means of the stored draws
    put("bbar", mean);
    EXPECT_NEAR(r.loglik, rtest::num("sum(dpois(y, exp(drop(X %*% bbar)), log = TRUE))"), 1e-8);
    EXPECT_NEAR(r.priorbeta, rtest::num("mvtnorm::dmvnorm(bbar, b0, B0, log = TRUE)"), 1e-10);
}

TEST(PoissonSampler, MarginalLikelihoodAgreesWithQuadrature) {
    // log of the integral of likelihood times prior over a fine grid in the
    // coordinates standardised at the maximum-likelihood fit
    struct Case {
        const char* data;
    };
    const Case cases[] = {
        // an exposure offset, a covariate on [200, 3000]
        {"set.seed(8); n <- 40; x <- runif(n, 200, 3000); o <- log(runif(n, 0.2, 5));"
         "X <- cbind(1, x); y <- rpois(n, exp(-0.5 + 0.0004 * x + o)); B0 <- diag(c(2, 1e-6))"},
        // no offset, a covariate on [0, 1000], n = 300
        {"set.seed(5); n <- 300; x <- runif(n, 0, 1000); X <- cbind(1, x); o <- rep(0, n);"
         "y <- rpois(n, exp(0.4 + 0.0015 * x)); B0 <- diag(c(10, 1e-4))"},
    };
    for (const Case& c : cases) {
        rtest::eval(c.data);
        rtest::eval(
            "b0 <- c(0, 0); lp <- function(B) { eta <- X %*% B + o;"
            "  colSums(y * eta - exp(eta) - lgamma(y + 1)) +"
            "  mvtnorm::dmvnorm(t(B), b0, B0, log = TRUE) };"
            "fit <- glm(y ~ X - 1 + offset(o), family = poisson); L <- t(chol(vcov(fit)));"
            "u <- seq(-9, 9, length.out = 301); du <- u[2] - u[1];"
            "G <- as.matrix(expand.grid(u, u)); f <- lp(coef(fit) + L %*% t(G)); mx <- max(f);"
            "quad <- mx + log(sum(exp(f - mx))) + 2 * log(du) + log(det(L))");
        const Fit f = fit_from_r(5.0);
        const vekreg r = seeded(21, [&] { return f.run(0.0, 200, 5000); });
        EXPECT_NEAR(r.logmarg, rtest::num("quad"), 0.02) << c.data;
    }
}

TEST(PoissonSampler, RefusesBadRunsAndPriors) {
    const Fit f = tiny();
    const std::string msg = "poissreg_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps";
    for (const auto& [n0, m] : {std::pair{0, 0}, {-1, 5}, {3, -2}}) {
        std::string out;
        quietly([&] { EXPECT_ERROR(f.run(1.0, n0, m), std::invalid_argument, msg); }, &out);
        EXPECT_EQ(out, "");
    }
    Fit g = f;
    g.B0 = arma::mat{{1.0, 2.0}, {2.0, 4.0}};
    EXPECT_ERROR(g.run(1.0, 0, 5), std::runtime_error, "inv(): matrix is singular");
}
