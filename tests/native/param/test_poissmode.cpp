#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "../updates/fixtures.h"
#include "close.h"
#include "expect_error.h"
#include "param/param.h"
#include "rsession.h"

using rtest::put;

namespace {

// Counts with an exposure offset and a covariate on [0, 2000], simulated in
// R; glm's fit to full precision is the reference.
struct Counts {
    arma::vec y, o;
    arma::mat X;
    explicit Counts(int n, double intercept = 0.5) {
        rtest::eval("set.seed(" + std::to_string(n) + "); n <- " + std::to_string(n) +
                    "; x <- runif(n, 0, 2000); g <- rnorm(n);"
                    "o <- log(runif(n, 0.5, 30)); X <- cbind(1, x, g);"
                    "y <- rpois(n, exp(" + std::to_string(intercept) +
                    " + 0.0006 * x - 0.4 * g + o));"
                    "fit <- glm(y ~ X - 1 + offset(o), family = poisson,"
                    "           control = glm.control(epsilon = 1e-15, maxit = 100))");
        y = rtest::vec("y");
        o = rtest::vec("o");
        X = rtest::mat("X");
    }
};

}  // namespace

TEST(PoissonMode, NegligiblePriorGivesTheGlmFit) {
    for (int n : {12, 60, 400}) {
        const Counts d(n);
        const arma::mat B0inv = 1e-12 * arma::eye(3, 3);
        const vekreg r = betanewtpoiss_(d.y, d.X, d.o, arma::vec{1.0, 0.0, 0.0}, B0inv);
        EXPECT_CLOSE(r.betamode, rtest::vec("coef(fit)"), within::rel(1e-6)) << n;
        EXPECT_CLOSE(r.B1, rtest::mat("vcov(fit)"), within::rel(1e-6)) << n;
        EXPECT_LE(arma::accu(arma::abs(r.grad)), 1e-4);
        EXPECT_CLOSE(r.B1 * r.B1inv, arma::eye(3, 3), within::abs(1e-8));
        // only the mode's four members are written
        EXPECT_TRUE(r.beta.is_empty() && r.b1.is_empty());
        EXPECT_TRUE(std::isnan(r.logmarg));
    }
}

TEST(PoissonMode, PriorShiftsTheModeToTheRegularisedFit) {
    // the posterior mode under a tight prior: R's optim on the log posterior
    const Counts d(40);
    const arma::vec b0{0.2, 0.001, 0.0};
    const arma::mat B0inv = arma::diagmat(arma::vec{4.0, 1e6, 25.0});
    put("b0", b0);
    put("B0inv", B0inv);
    const vekreg r = betanewtpoiss_(d.y, d.X, d.o, b0, B0inv);
    const arma::vec want = rtest::vec(
        "lp <- function(b) sum(dpois(y, exp(drop(X %*% b) + o), log = TRUE)) -"
        "  0.5 * drop(t(b - b0) %*% B0inv %*% (b - b0));"
        "optim(coef(fit), lp, method = 'BFGS', control = list(fnscale = -1, reltol = 1e-15,"
        "  parscale = c(1, 1e-4, 1), maxit = 1000))$par");
    EXPECT_CLOSE(r.betamode, want, within::rel(1e-5));
    // the curvature there: the negated numerical Hessian of the log posterior
    put("bm", r.betamode);
    EXPECT_CLOSE(r.B1inv, rtest::mat("-numDeriv::hessian(lp, bm)"), within::rel(1e-5));
}

TEST(PoissonMode, LikelihoodDerivativesMatchGlmAndNumericalOnes) {
    const Counts d(80);
    const arma::vec bhat = rtest::vec("coef(fit)");
    arma::mat V;
    arma::vec g = likpoissgradhess_(d.y, d.X, d.o, bhat, V);
    // at the maximum-likelihood estimate: score 0 (on the scale of X'y), V = vcov
    const arma::vec Xy = arma::abs(d.X).t() * d.y;
    for (arma::uword j = 0; j < 3; ++j) EXPECT_NEAR(g(j), 0.0, 1e-9 * Xy(j));
    EXPECT_CLOSE(V, rtest::mat("vcov(fit)"), within::rel(1e-6));
    // away from it: numDeriv on dpois
    const arma::vec b{0.3, 0.0008, -0.1};
    put("b", b);
    g = likpoissgradhess_(d.y, d.X, d.o, b, V);
    rtest::eval("ll <- function(b) sum(dpois(y, exp(drop(X %*% b) + o), log = TRUE))");
    EXPECT_CLOSE(g, rtest::vec("numDeriv::grad(ll, b)"), within::rel(1e-6));
    EXPECT_CLOSE(V, rtest::mat("solve(-numDeriv::hessian(ll, b))"), within::rel(1e-5));
}

TEST(PoissonMode, LogitDerivativesMatchGlmBinomial) {
    rtest::eval(
        "set.seed(9); n <- 150; x <- runif(n, -300, 700); g <- rnorm(n); X <- cbind(1, x, g);"
        "y <- rbinom(n, 1, plogis(-0.3 + 0.004 * x + 0.8 * g));"
        "lfit <- glm(y ~ X - 1, family = binomial, control = glm.control(epsilon = 1e-15))");
    const arma::vec y = rtest::vec("y");
    const arma::mat X = rtest::mat("X");
    arma::mat V;
    const arma::vec g = likbinproblgradhess_(y, X, rtest::vec("coef(lfit)"), V);
    const arma::vec Xy = arma::abs(X).t() * arma::ones(y.n_elem);
    for (arma::uword j = 0; j < 3; ++j) EXPECT_NEAR(g(j), 0.0, 1e-9 * Xy(j));
    EXPECT_CLOSE(V, rtest::mat("vcov(lfit)"), within::rel(1e-6));
    // at beta = 0 every probability is 1/2
    const arma::vec g0 = likbinproblgradhess_(y, X, arma::zeros(3), V);
    EXPECT_CLOSE(g0, X.t() * (y - 0.5), within::rel(1e-12));
    EXPECT_CLOSE(V, 4.0 * arma::inv(X.t() * X), within::rel(1e-10));
}

TEST(PoissonMode, FailuresAreReportedNotReturned) {
    const Counts d(30);
    const arma::vec b0(3, arma::fill::zeros);
    const arma::mat B0inv = 1e-6 * arma::eye(3, 3);
    // an offset so large that exp overflows: the gradient is not finite
    arma::vec o = d.o;
    o(4) = 1000.0;
    EXPECT_ERROR(betanewtpoiss_(d.y, d.X, o, b0, B0inv), std::runtime_error,
                 "betanewtpoiss_(): the gradient or the Hessian is not finite");
    // counts near 1e15: rounding in y - mu keeps sum |g| far above 1e-4 at the mode
    rtest::eval("yb <- round(exp(34.5 + 0.0003 * x - 0.1 * g))");
    EXPECT_ERROR(betanewtpoiss_(rtest::vec("yb"), d.X, arma::zeros(30), b0, B0inv),
                 std::runtime_error,
                 "betanewtpoiss_(): no convergence in 200 Newton steps (sum |gradient| > 1e-4)");
    // a column of zeros: X'X and the weighted Gram matrices are singular
    const arma::mat X2 = arma::join_rows(d.X, arma::zeros(30));
    EXPECT_ERROR(betanewtpoiss_(d.y, X2, d.o, arma::zeros(4), arma::zeros(4, 4)),
                 std::runtime_error,
                 "matrix multiplication: problem with matrix inverse; suggest to use solve() "
                 "instead");
    arma::mat V;
    EXPECT_ERROR(likpoissgradhess_(d.y, X2, d.o, arma::zeros(4), V), std::runtime_error,
                 "inv_sympd(): matrix is singular or not positive definite");
    EXPECT_ERROR(likbinproblgradhess_(d.y, X2, arma::zeros(4), V), std::runtime_error,
                 "inv_sympd(): matrix is singular or not positive definite");
}
