#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "distributions/distributions.h"
#include "output.h"
#include "param/param.h"
#include "rdata/nse.h"
#include "reference.h"

using rtest::put;

namespace {

class LinReg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ptest::define_reference(); }
};

// Ten observations, an intercept and a covariate on a large range.
ptest::Data tiny() {
    return ptest::data(
        "set.seed(5); x <- runif(10, -400, 900); X <- cbind(1, x);"
        "y <- 3 + 0.02 * x + rnorm(10, sd = 2); b0 <- c(1, 0); B0 <- diag(c(25, 0.01))");
}

vekreg run(bool precision, const ptest::Data& d, double a, double b, int nburn, int m,
           int seed) {
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    return seeded(seed, [&] {
        return precision ? gaussreg1_(d.y, d.X, b0, B0, a, b, nburn, m)
                         : gaussreg_(d.y, d.X, b0, B0, a, b, nburn, m);
    });
}

// Both chains replayed in R draw by draw, with the draw after the run that
// the ordinate call makes and discards (the next normal in R's stream is the
// same), and every term of the log marginal likelihood.
TEST_F(LinReg, ReplaysInR) {
    const ptest::Data d = tiny();
    for (const bool precision : {false, true}) {
        for (const int nburn : {0, 4}) {
            // gaussreg_ takes the prior moments of s2, gaussreg1_ the pair of h
            const double a = precision ? 7.0 : 4.0, b = precision ? 30.0 : 3.0;
            const vekreg r = run(precision, d, a, b, nburn, 25, 9);
            const double next = rtest::num("rnorm(1)");
            put("a", a);
            put("b", b);
            rtest::eval("set.seed(9); pr <- if (" + std::string(precision ? "TRUE" : "FALSE") +
                        ") list(nu0 = a, d0 = b) else igpair(a, b);"
                        "ref <- gaussreg_ref(y, X, b0, B0, pr$nu0, pr$d0, " +
                        std::to_string(nburn) + ", 25, " + (precision ? "TRUE" : "FALSE") + ")");
            const std::string what = precision ? "gaussreg1_" : "gaussreg_";
            EXPECT_CLOSE(r.beta, rtest::mat("ref$beta"), 1e-9) << what;
            EXPECT_CLOSE(r.s2, rtest::mat("t(ref$s2)"), 1e-9) << what;
            EXPECT_NEAR(r.loglik, rtest::num("ref$loglik"), 1e-8) << what;
            EXPECT_NEAR(r.priorbeta, rtest::num("ref$priorbeta"), 1e-8) << what;
            EXPECT_NEAR(r.pdfb, rtest::num("ref$pdfb"), 1e-8) << what;
            EXPECT_NEAR(precision ? r.priortau2 : r.priors2, rtest::num("ref$priorscale"), 1e-8);
            EXPECT_NEAR(precision ? r.pdftau2 : r.pdfs2, rtest::num("ref$pdfscale"), 1e-8);
            EXPECT_NEAR(r.logmarg, rtest::num("ref$logmarg"), 1e-8) << what;
            EXPECT_NEAR(r.nse, margnse_(rtest::mat("ref$O"), 20), 1e-12) << what;
            EXPECT_EQ(next, rtest::num("ref$next_normal")) << what;
            // the members of the other twin stay unset
            EXPECT_TRUE(std::isnan(precision ? r.priors2 : r.priortau2));
            EXPECT_TRUE(std::isnan(precision ? r.pdfs2 : r.pdftau2));
            EXPECT_TRUE(r.tau2.is_empty() && r.nu.is_empty());
        }
    }
}

// With the prior of h matched to that of s2 the twins run the same chain (the
// same gamma variate gives s2 = 1/h) and estimate the same log marginal
// likelihood, gaussreg1_ at the mean of h.
TEST_F(LinReg, PrecisionTwinMatchesVariance) {
    const ptest::Data d = ptest::data(
        "set.seed(8); x <- runif(80, 100, 2000); X <- cbind(1, x);"
        "y <- 10 + 0.004 * x + rnorm(80, sd = 1.5); b0 <- c(0, 0); B0 <- diag(c(100, 1e-4))");
    double nu0;
    const double d0 = paramig_(2.0, 1.5, nu0);
    const vekreg a = run(false, d, 2.0, 1.5, 100, 4000, 21);
    const vekreg h = run(true, d, nu0, d0, 100, 4000, 21);
    EXPECT_CLOSE(a.beta, h.beta, 1e-9);
    EXPECT_CLOSE(a.s2, h.s2, 1e-9);
    EXPECT_NE(a.pdfs2, h.pdftau2);
    EXPECT_NEAR(a.logmarg, h.logmarg, 4 * (a.nse + h.nse) + 1e-3);
}

// Against MCMCregress with its Chib (1995) marginal likelihood and against
// the exact marginal likelihood: given s2, y is N(X b0, s2 I + X B0 X'),
// and one integral over s2 remains.
TEST_F(LinReg, AgreesWithMCMCregressAndExactMarginal) {
    rtest::eval("suppressMessages(library(MCMCpack));"
                "exact <- function(y, X, b0, B0, nu0, d0) {"
                "  C <- X %*% B0 %*% t(X); r <- drop(y - X %*% b0);"
                "  f <- function(l) sapply(l, function(v) { s2 <- exp(v);"
                "    U <- chol(s2 * diag(length(y)) + C); z <- backsolve(U, r, transpose = TRUE);"
                "    -sum(log(diag(U))) - length(y) / 2 * log(2 * pi) - sum(z^2) / 2 +"
                "      ldig(s2, nu0 / 2, d0 / 2) + v });"
                "  o <- optimize(f, c(-20, 20), maximum = TRUE)$maximum;"
                "  M <- f(o); M + log(integrate(function(l) exp(f(l) - M), o - 15, o + 15,"
                "    rel.tol = 1e-10)$value) }");
    struct Case {
        const char* code;
    };
    const Case cases[] = {
        {"set.seed(31); n <- 60; X <- matrix(1, n, 1); y <- 4 + rnorm(n, sd = 3);"
         "b0 <- 0; B0 <- matrix(50)"},
        {"set.seed(32); n <- 60; x <- runif(n, -300, 500); X <- cbind(1, x);"
         "y <- 2 - 0.01 * x + rnorm(n, sd = 2); b0 <- c(0, 0); B0 <- diag(c(20, 0.01))"},
        {"set.seed(33); n <- 90; X <- cbind(1, runif(n, 0, 50), rnorm(n, 1000, 200));"
         "y <- drop(X %*% c(1, 0.3, -0.002)) + rnorm(n); b0 <- c(0, 0, 0);"
         "B0 <- diag(c(10, 1, 0.001))"},
    };
    for (const Case& c : cases) {
        const ptest::Data d = ptest::data(c.code);
        // two progress blocks
        const vekreg r = quietly([&] { return run(false, d, 3.0, 2.0, 1000, 10000, 4); });
        rtest::eval("pr <- igpair(3, 2); set.seed(4);"
                    "fit <- MCMCregress(y ~ X - 1, burnin = 1000, mcmc = 10000, b0 = b0,"
                    "  B0 = solve(B0), c0 = pr$nu0, d0 = pr$d0, marginal.likelihood = 'Chib95');"
                    "k <- ncol(X); mb <- colMeans(fit)[1:k];"
                    "se <- apply(fit[, 1:k, drop = FALSE], 2, sd) /"
                    "  sqrt(coda::effectiveSize(fit)[1:k])");
        put("ours", r.beta);
        const arma::vec mine = arma::mean(r.beta, 1);
        const arma::vec theirs = rtest::vec("mb");
        const arma::vec se = rtest::vec(
            "sqrt(se^2 + (apply(ours, 1, sd) / sqrt(coda::effectiveSize(t(ours))))^2)");
        for (arma::uword j = 0; j < mine.n_elem; ++j)
            EXPECT_NEAR(mine(j), theirs(j), 4 * se(j)) << c.code << " coefficient " << j;
        EXPECT_NEAR(r.logmarg, rtest::num("attr(fit, 'logmarglike')"), r.nse + 0.02) << c.code;
        const double exact = rtest::num("exact(y, X, b0, B0, pr$nu0, pr$d0)");
        EXPECT_NEAR(r.logmarg, exact, 4 * r.nse + 1e-3) << c.code;
    }
}

// One block at the 10000th sweep counted from the first burn-in sweep, with
// each twin's labels; nothing else is printed.
TEST_F(LinReg, PrintsProgressEvery10000Sweeps) {
    const ptest::Data d = tiny();
    for (const bool precision : {false, true}) {
        std::string out;
        const vekreg r = quietly([&] { return run(precision, d, 4.0, 3.0, 9979, 21, 2); }, &out);
        std::ostringstream want;
        const double scale = precision ? 1.0 / r.s2(0, 20) : r.s2(0, 20);
        want << "this is g10000\n" << (precision ? "this is beta2\n" : "this is beta1\n")
             << r.beta.col(20).t() << "\n" << (precision ? "this is om22inv\n" : "this is s2\n")
             << scale << "\n****************\n";
        EXPECT_EQ(out, want.str());
    }
}

// Checked before anything is drawn or printed: run lengths, and more
// observations than regressors (the starting variance divides by n - k).
TEST_F(LinReg, RejectsBadRunsBeforeSampling) {
    const ptest::Data d = tiny();
    const arma::vec b0 = rtest::vec("b0");
    const arma::mat B0 = rtest::mat("B0");
    const arma::mat X2 = d.X.rows(0, 1);
    const arma::vec y2 = d.y.rows(0, 1);
    struct Case {
        bool precision;
        const arma::vec& y;
        const arma::mat& X;
        int nburn, m;
        std::string msg;
    };
    const Case cases[] = {
        {false, y2, X2, 0, 30, "gaussreg_(): needs more observations (2) than regressors (2)"},
        {true, y2, X2, 0, 30, "gaussreg1_(): needs more observations (2) than regressors (2)"},
        {false, d.y, d.X, 0, 0, "gaussreg_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps"},
        {true, d.y, d.X, -1, 30, "gaussreg1_(): needs n0 >= 0 burn-in and m >= 1 kept sweeps"},
    };
    for (const Case& c : cases) {
        rtest::eval("set.seed(1); s0 <- .Random.seed");
        std::string out;
        quietly([&] {
            EXPECT_ERROR(seeded(1, [&] {
                             return c.precision ? gaussreg1_(c.y, c.X, b0, B0, 4, 3, c.nburn, c.m)
                                                : gaussreg_(c.y, c.X, b0, B0, 4, 3, c.nburn, c.m);
                         }),
                         std::invalid_argument, c.msg);
        }, &out);
        EXPECT_EQ(out, "");
        EXPECT_EQ(rtest::num("identical(s0, .Random.seed)"), 1.0);
    }
}

}  // namespace
