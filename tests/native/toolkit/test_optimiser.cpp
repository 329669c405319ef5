#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "toolkit/toolkit.h"

namespace {
std::vector<arma::vec> points;  // every point an objective was called at

double sumsq(arma::vec x) {
    points.push_back(x);
    return arma::dot(x, x);
}
double logsq(arma::vec x) {
    points.push_back(x);
    return arma::accu(arma::log(1 + arma::square(x)));
}
// the sum of squares where every coordinate exceeds -0.5, NaN elsewhere
double walled(arma::vec x) {
    points.push_back(x);
    return arma::all(x > -0.5) ? arma::dot(x, x) : NAN;
}

// The search replayed in R: the points tried, the result and the flag.
const char* const linesearch_r = R"(
ls_r <- function(x0, f0, g, p, maxstep, phi) {
  L <- sqrt(sum(p^2)); if (L > maxstep) p <- p * maxstep / L
  s <- sum(g * p); r <- max(0, ifelse(abs(x0) >= 1, abs(p) / abs(x0), abs(p)))
  lmin <- 2.220446049250313e-16 / r
  lam <- 1; lam2 <- 0; f2 <- 0; xs <- NULL
  repeat {
    x <- x0 + lam * p; f <- phi(x); xs <- rbind(xs, x)
    if (lam < lmin) return(list(x = x0, f = f, stalled = TRUE, xs = xs))
    if (f <= 1e-4 * lam * s + f0) return(list(x = x, f = f, stalled = FALSE, xs = xs))
    if (lam == 1) t <- -s / (2 * (f - f0 - s)) else {
      q1 <- f - f0 - lam * s; q2 <- f2 - f0 - lam2 * s
      a <- (q1 / lam^2 - q2 / lam2^2) / (lam - lam2)
      b <- (-lam2 * q1 / lam^2 + lam * q2 / lam2^2) / (lam - lam2)
      if (a == 0) t <- -s / (2 * b) else {
        D <- b^2 - 3 * a * s
        t <- if (D < 0) 0.5 * lam else if (b <= 0) (-b + sqrt(D)) / (3 * a) else -s / (b + sqrt(D))
      }
      t <- min(t, 0.5 * lam)
    }
    lam2 <- lam; f2 <- f; lam <- max(t, 0.1 * lam)
  }
})";

// Poisson log-likelihood contributions with log link (element by element,
// so that no expression spreads over threads).
arma::vec poisson(arma::vec& y, arma::mat& X, arma::vec& theta) {
    points.push_back(theta);
    const arma::vec eta = X * theta;
    arma::vec c(eta.n_elem);
    for (arma::uword j = 0; j < eta.n_elem; ++j) c(j) = y(j) * eta(j) - std::exp(eta(j)) - std::lgamma(y(j) + 1);
    return c;
}

// -(theta - y_j)^2 / 2 and one constant contribution, offset; all NaN where
// theta(0) < wall
double wall = -INFINITY, offset = 0;
arma::vec bowl(arma::vec& y, arma::mat&, arma::vec& theta) {
    points.push_back(theta);
    if (theta(0) < wall) return arma::vec(y.n_elem + 1, arma::fill::value(NAN));
    arma::vec c(y.n_elem + 1);
    c.head(y.n_elem) = -0.5 * arma::square(theta(0) - y);
    c(y.n_elem) = offset;
    return c;
}

const char* const roundoff = "Roundoff problem in linesearch";
}  // namespace

TEST(Linesearch, SumOfSquares) {
    // the full step reaches the minimum at once
    arma::vec x0{1, 1}, g{2, 2}, p{-1, -1}, x(2);
    double f = -1;
    bool stalled = true;
    points.clear();
    linesearch(x0, 2, g, p, x, f, 100, stalled, sumsq);
    EXPECT_EQ(points.size(), 1u);
    EXPECT_SAME(x, arma::zeros(arma::size(x)));
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(stalled);

    // an overshooting step is cut by quadratic interpolation, exact for a
    // quadratic: 1/3 of p = (-3, -3)
    p = {-3, -3};
    points.clear();
    linesearch(x0, 2, g, p, x, f, 100, stalled, sumsq);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_CLOSE(x, (arma::vec{0, 0}), within::abs(1e-15)) << x;
    EXPECT_NEAR(f, 0, 1e-30);

    // a direction longer than maxstep is shortened in the caller's p first
    p = {-3, -4};
    linesearch(x0, 2, g, p, x, f, 0.5, stalled, sumsq);
    EXPECT_CLOSE(p, (arma::vec{-0.3, -0.4}), within::abs(1e-16)) << p;
    EXPECT_CLOSE(x, (arma::vec{0.7, 0.6}), within::abs(1e-15)) << x;
    EXPECT_FALSE(stalled);
}

TEST(Linesearch, InterpolatedStepsReplayInR) {
    rtest::eval(linesearch_r);
    rtest::eval("phi <- function(x) sum(log(1 + x^2)); x0 <- c(1.5, 0.5); g <- 2 * x0 / (1 + x0^2);"
                "res <- ls_r(x0, phi(x0), g, -25 * g, 1000, phi)");
    const arma::vec x0 = rtest::vec("x0"), g = rtest::vec("g");
    arma::vec p = -25 * g, x(2);
    double f;
    bool stalled;
    points.clear();
    linesearch(x0, rtest::num("phi(x0)"), g, p, x, f, 1000, stalled, logsq);
    const arma::mat xs = rtest::mat("res$xs");
    ASSERT_EQ(points.size(), xs.n_rows);
    ASSERT_GE(points.size(), 4u);  // quadratic, then cubic cuts
    for (arma::uword i = 0; i < xs.n_rows; ++i) EXPECT_CLOSE(points[i], xs.row(i).t(), within::rel(1e-13));
    EXPECT_CLOSE(x, rtest::vec("res$x"), within::rel(1e-13));
    EXPECT_NEAR(f, rtest::num("res$f"), 1e-14);
    EXPECT_FALSE(stalled);
}

TEST(Linesearch, StallsWhenNoDecreaseAlongP) {
    // g claims descent along p, but the sum of squares rises that way
    rtest::eval(linesearch_r);
    const arma::vec x0{1, 1}, g{-2, -2};
    arma::vec p{1, 1}, x(2);
    double f;
    bool stalled = false;
    points.clear();
    linesearch(x0, 2, g, p, x, f, 100, stalled, sumsq);
    EXPECT_TRUE(stalled);
    EXPECT_SAME(x, x0);
    EXPECT_EQ(f, arma::dot(points.back(), points.back()));  // the last rejected point
    EXPECT_GT(f, 2);
    // every cut keeps at least a tenth of the factor, and from the second on at most half
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double q = (points[i](0) - 1) / (points[i - 1](0) - 1);
        EXPECT_GE(q, 0.1 * (1 - 1e-9)) << i;
        if (i > 1) EXPECT_LE(q, 0.5 * (1 + 1e-9)) << i;
    }
    rtest::eval("res <- ls_r(c(1, 1), 2, c(-2, -2), c(1, 1), 100, function(x) sum(x^2))");
    EXPECT_EQ(points.size(), rtest::mat("res$xs").n_rows);
}

TEST(Linesearch, PartialSearchMovesOnlyListedCoordinates) {
    const arma::vec x0{1, 5, 1}, g{2, 10, 2};
    arma::vec p{-30, 100, -40}, x{0, 5, 0};
    double f;
    bool stalled;
    points.clear();
    // sums, the length cap and the trial points run over positions 0 and 2
    linesearchp(x0, 27, g, p, x, f, 0.5, stalled, sumsq, arma::Col<unsigned int>{0, 2});
    EXPECT_CLOSE(p, (arma::vec{-0.3, 100, -0.4}), within::abs(1e-15)) << p;
    EXPECT_CLOSE(x, (arma::vec{0.7, 5, 0.6}), within::abs(1e-15)) << x;
    EXPECT_NEAR(f, 25.85, 1e-13);
    EXPECT_FALSE(stalled);
    for (const arma::vec& pt : points) EXPECT_EQ(pt(1), 5);
}

TEST(Linesearch, RoundoffProblem) {
    // an ascent direction and nothing to search throw the message as a plain
    // string, before phi is called, leaving x and f as they were
    const arma::vec x0{1, 1}, g{2, 2}, empty;
    arma::vec p{1, 1}, x{7, 7};
    double f = 7;
    bool stalled = true;
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"ascent", [&] { linesearch(x0, 2, g, p, x, f, 100, stalled, sumsq); }},
        {"flat", [&] { arma::vec q{1, -1}; linesearch(x0, 2, g, q, x, f, 100, stalled, sumsq); }},
        {"empty", [&] { linesearch(empty, 2, g, p, x, f, 100, stalled, sumsq); }},
        {"ascent, listed", [&] { linesearchp(x0, 2, g, p, x, f, 100, stalled, sumsq, {1}); }},
        {"no positions", [&] { linesearchp(x0, 2, g, p, x, f, 100, stalled, sumsq, {}); }},
    };
    for (const Case& c : cases) {
        points.clear();
        stalled = true;
        EXPECT_EQ(thrown<const char*>(c.call), roundoff) << c.what;
        EXPECT_FALSE(stalled) << c.what;
        EXPECT_TRUE(points.empty()) << c.what;
        EXPECT_SAME(x, arma::mat(arma::size(x), arma::fill::value(7.0))) << c.what;
        EXPECT_EQ(f, 7) << c.what;
    }
    // not a standard exception
    EXPECT_THROW(linesearch(x0, 2, g, p, x, f, 100, stalled, sumsq), const char*);
    EXPECT_ERROR(linesearch(x0, 2, empty, p, x, f, 100, stalled, sumsq), std::logic_error,
                 "Mat::operator(): index out of bounds");
}

TEST(Linesearch, NonFiniteObjectiveCountsAsNoDecrease) {
    // the full step lands where phi is NaN; the search cuts back to a tenth
    // of it instead of running on with a NaN step
    const arma::vec x0{1, 1}, g{2, 2};
    arma::vec p{-3, -3}, x(2);
    double f;
    bool stalled = true;
    points.clear();
    linesearch(x0, 2, g, p, x, f, 100, stalled, walled);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_CLOSE(x, (arma::vec{0.7, 0.7}), within::abs(1e-15)) << x;
    EXPECT_NEAR(f, 0.98, 1e-15);
    EXPECT_FALSE(stalled);
}

TEST(Maximize, PoissonMatchesGlm) {
    rtest::eval("set.seed(17); n <- 300; X <- cbind(1, rnorm(n), runif(n, 0, 50));"
                "y <- rpois(n, exp(drop(X %*% c(0.5, 0.3, 0.02))));"
                "b <- coef(glm(y ~ X - 1, family = poisson, control = glm.control(epsilon = 1e-14, maxit = 100)));"
                "sc <- X * (y - drop(exp(X %*% b)))");
    arma::mat X = rtest::mat("X");
    arma::vec y = rtest::vec("y"), grad, thetahat;
    arma::mat invJJ, JJ;
    maximize_(poisson, y, X, arma::vec(3, arma::fill::zeros), 200, grad, thetahat, invJJ, JJ);
    EXPECT_CLOSE(thetahat, rtest::vec("b"), within::abs(1e-6))
        << thetahat - rtest::vec("b");
    EXPECT_LE(arma::abs(grad).max(), 1e-4);
    EXPECT_CLOSE(JJ, rtest::mat("crossprod(sc)"), within::rel(1e-5));
    EXPECT_CLOSE(invJJ, rtest::mat("solve(crossprod(sc))"), within::rel(1e-5));
}

TEST(Maximize, IterationLimits) {
    rtest::eval("set.seed(4); n <- 50; X <- cbind(1, runif(n, -20, 20)); y <- rpois(n, exp(1 + 0.05 * X[, 2]));"
                "ll <- function(t) sum(y * (X %*% t) - exp(X %*% t));"
                "sc <- function(t) X * (y - drop(exp(X %*% t)));"
                "b <- coef(glm(y ~ X - 1, family = poisson, control = glm.control(epsilon = 1e-14)));"
                "t0 <- c(0.5, 0.01); S0 <- sc(t0); d <- drop(solve(crossprod(S0), colSums(S0)));"
                // one step with halving
                "R <- ll(t0 + d); V <- 2; repeat { V <- V / 2; S <- ll(t0 + V / 2 * d); if (S > R) R <- S else break };"
                "t1 <- t0 + V * d");
    arma::mat X = rtest::mat("X");
    arma::vec y = rtest::vec("y"), t0 = rtest::vec("t0");
    arma::vec grad{42}, thetahat;
    arma::mat invJJ, JJ;

    // no iteration: the matrices at the start
    points.clear();
    maximize_(poisson, y, X, t0, 0, grad, thetahat, invJJ, JJ);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_SAME(thetahat, t0);
    ASSERT_EQ(grad.n_elem, 1u);
    EXPECT_EQ(grad(0), 42);
    EXPECT_CLOSE(JJ, rtest::mat("crossprod(S0)"), within::rel(1e-6));
    EXPECT_CLOSE(invJJ, rtest::mat("solve(crossprod(S0))"), within::rel(1e-6));

    // one iteration: one BHHH step with halving
    maximize_(poisson, y, X, t0, 1, grad, thetahat, invJJ, JJ);
    EXPECT_CLOSE(thetahat, rtest::vec("t1"), within::rel(1e-6));
    EXPECT_CLOSE(grad, rtest::vec("-colSums(S0)"), within::rel(1e-6));
    EXPECT_CLOSE(JJ, rtest::mat("crossprod(sc(t1))"), within::rel(1e-5));

    // started at the maximum, maxit = 1 still takes its step: Jacobian,
    // first trial, at least one halving, final Jacobian
    const arma::vec b = rtest::vec("b");
    points.clear();
    maximize_(poisson, y, X, b, 1, grad, thetahat, invJJ, JJ);
    EXPECT_GE(points.size(), 3u + 1 + 1 + 3);
    EXPECT_LE(arma::abs(grad).max(), 1e-4);

    EXPECT_ERROR(maximize_(poisson, y, X, arma::vec(), 5, grad, thetahat, invJJ, JJ), std::logic_error,
                 "max(): object has no elements");
    arma::mat Xs = arma::join_rows(X.col(0), X.col(0));
    EXPECT_ERROR(maximize_(poisson, y, Xs, arma::vec{0.25, 0.25}, 5, grad, thetahat, invJJ, JJ), std::runtime_error,
                 "inv(): matrix is singular");
}

TEST(Maximize, IterateIsAlwaysAnEvaluatedPoint) {
    // y close together around 2: the outer product underrates the curvature
    // and the BHHH step from 2.1 overshoots by a factor of about 100
    rtest::eval("set.seed(8); yb <- 2 + 0.01 * rnorm(20)");
    arma::vec y = rtest::vec("yb");
    arma::mat X(20, 1, arma::fill::zeros);
    struct Case {
        const char* what;
        double wall, offset;
    };
    const Case cases[] = {
        {"NaN beyond a wall", 1.0, 0.0},
        // sums beyond 2^53, where subtracting 1 changes nothing
        {"huge sums", -INFINITY, 1e17},
    };
    for (const Case& c : cases) {
        wall = c.wall;
        offset = c.offset;
        arma::vec grad, thetahat;
        arma::mat invJJ, JJ;
        points.clear();
        maximize_(bowl, y, X, arma::vec{2.1}, 1, grad, thetahat, invJJ, JJ);
        // the trial points lie between the first Jacobian (2 calls) and the last
        std::vector<arma::vec> trials(points.begin() + 2, points.end() - 2);
        ASSERT_FALSE(trials.empty()) << c.what;
        std::vector<double> sums;
        bool found = false;
        for (arma::vec& t : trials) {
            if (t(0) == thetahat(0)) found = true;
            sums.push_back(arma::accu(bowl(y, X, t)));
        }
        EXPECT_TRUE(found) << c.what << ": " << thetahat(0);
        const double s = arma::accu(bowl(y, X, thetahat));
        EXPECT_TRUE(std::isfinite(s)) << c.what;
        for (double t : sums)
            if (std::isfinite(t)) EXPECT_LE(t, s) << c.what;
        if (c.wall > 0) {
            EXPECT_TRUE(std::isnan(sums[0]));  // the full step crossed the wall
            arma::vec start{2.1};
            EXPECT_GT(s, arma::accu(bowl(y, X, start)));
        }
    }

    // run to convergence from beyond the wall's reach, ending at the mean
    wall = 1.0;
    offset = 0;
    arma::vec grad, thetahat;
    arma::mat invJJ, JJ;
    maximize_(bowl, y, X, arma::vec{2.1}, 100, grad, thetahat, invJJ, JJ);
    EXPECT_NEAR(thetahat(0), rtest::num("mean(yb)"), 1e-6);
}

TEST(Maximize, StaysWhenEveryTrialIsNonFinite) {
    // the maximum lies beyond the wall at 1: every trial step crosses it
    rtest::eval("set.seed(8); yw <- 0.5 + 0.1 * rnorm(20)");
    arma::vec y = rtest::vec("yw"), grad, thetahat;
    arma::mat X(20, 1, arma::fill::zeros), invJJ, JJ;
    wall = 1.0;
    offset = 0;
    points.clear();
    maximize_(bowl, y, X, arma::vec{1.0}, 3, grad, thetahat, invJJ, JJ);
    EXPECT_EQ(thetahat(0), 1.0);
    EXPECT_TRUE(grad.is_finite());
    EXPECT_TRUE(JJ.is_finite());
    // per iteration: Jacobian (2), the full step and 52 halvings; then the final Jacobian
    EXPECT_EQ(points.size(), 3u * (2 + 1 + 52) + 2);
}
