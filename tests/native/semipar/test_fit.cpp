// Statistical behaviour of the samplers on simulated data: recovery of the
// function and the error scale, and log marginal likelihoods against an
// exact value and against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "output.h"
#include "rreference.h"

namespace {

// y = 1 + sin(2 pi z) + e, n = 500, 20 knots; g holds the true function.
Problem sine_problem(const std::string& noise) {
    return make_problem("set.seed(101); n <- 500; z <- runif(n); g <- sin(2 * pi * z); e <- " +
                            noise,
                        "1 + g + e", "matrix(1, n, 1)", "cbind(z)", {20}, {1.0, 0.0, 0.0});
}

// Root mean square error of the centred estimate of the smooth function.
double function_rmse(const Problem& p, const vekreg& r) {
    const arma::uword k = r.beta.n_rows;
    arma::vec ghat = p.S.Bf(1) * arma::mean(r.beta.rows(1, k - 1), 1);
    ghat -= arma::mean(ghat);
    const arma::vec g = rtest::vec("g - mean(g)");
    return std::sqrt(arma::mean(arma::square(ghat - g)));
}

template <class Run>
vekreg quiet(Run run) {
    vekreg r = quietly([&] { return run(); });
    return r;
}

TEST(SamplerFit, GaussianRecoversFunctionAndVariance) {
    const Problem p = sine_problem("rnorm(n, sd = 0.3)");
    const vekreg r = quiet([&] { return run_gauss(p, 200, 1000, 1); });
    EXPECT_LT(function_rmse(p, r), 0.1);
    // the variance of the errors drawn, 0.09 in the population
    EXPECT_NEAR(arma::mean(r.s2.row(0)), rtest::num("mean(e^2)"), 0.01);
}

TEST(SamplerFit, StudentTRecoversFunctionAndScale) {
    const Problem p = sine_problem("0.3 * rt(n, 5)");
    const vekreg r = quiet([&] { return run_t(p, 5.0, 200, 1000, 2); });
    EXPECT_LT(function_rmse(p, r), 0.1);
    // the maximum-likelihood squared scale of the errors drawn, 0.09 in the
    // population
    const double ml = rtest::num(
        "exp(optimize(function(l) -sum(dt(e / exp(l / 2), 5, log = TRUE) - l / 2), c(-8, 2))$minimum)");
    EXPECT_NEAR(arma::mean(r.tau2.row(0)), ml, 0.1 * ml);
    EXPECT_NEAR(arma::mean(r.s2.row(0)), arma::mean(r.tau2.row(0)) * 5.0 / 3.0, 1e-12);
}

// Two seeds, and the t sampler with nearly normal errors, estimate the same
// log marginal likelihood within a few standard errors.
TEST(SamplerFit, MarginalLikelihoodsAgreeAcrossSeedsAndModels) {
    const Problem p = sine_problem("rnorm(n, sd = 0.3)");
    const vekreg a = quiet([&] { return run_gauss(p, 200, 1000, 4); });
    const vekreg b = quiet([&] { return run_gauss(p, 200, 1000, 5); });
    const vekreg t = quiet([&] { return run_t(p, 1e6, 200, 1000, 6); });
    EXPECT_LT(std::abs(a.logmarg - b.logmarg), 4 * std::hypot(a.nse, b.nse) + 1e-3);
    EXPECT_LT(std::abs(a.logmarg - t.logmarg), 4 * std::hypot(a.nse, t.nse) + 1e-3);
}

// With the smoothing precisions pinned by a very tight prior, the model's
// marginal likelihood is a one-dimensional integral over s2 of the normal
// density of y with covariance s2 I + B P^-1 B'.
TEST(SamplerFit, GaussianMatchesExactMarginalLikelihood) {
    define_reference();
    Problem p = tiny_problem();
    p.lamstsd = 1e-3 * p.lamstmean;
    export_problem(p);
    rtest::eval(R"R(
      pr <- priors(s2m, s2sd, lm, lsd); P <- scaleprior(P0, lm / cc, bs)
      r0 <- drop(y - B %*% b0); Br <- crossprod(B, r0); n <- length(y)
      # log N(y; B b0, s2 I + B P^-1 B') + log IG(s2) + log s2, s2 = exp(v)
      lg <- function(u) sapply(u, function(v) {
        s2 <- exp(v); Q <- P + crossprod(B) / s2; q <- Br / s2
        -(n * v + determinant(Q)$modulus - determinant(P)$modulus) / 2 - n / 2 * log(2 * pi) -
          (sum(r0^2) / s2 - sum(q * solve(Q, q))) / 2 + ldig(s2, pr$nu0 / 2, pr$d0 / 2) + v })
      o <- optimize(lg, c(-10, 3), maximum = TRUE); M <- o$objective
      exact <- M + log(integrate(function(u) exp(lg(u) - M), o$maximum - 8, o$maximum + 8,
                                 rel.tol = 1e-10)$value)
    )R");
    const vekreg r = quiet([&] { return run_gauss(p, 200, 2000, 7); });
    EXPECT_LT(std::abs(r.logmarg - rtest::num("exact")), 4 * r.nse + 1e-3)
        << r.logmarg << " vs " << rtest::num("exact") << ", nse " << r.nse;
}

}  // namespace
