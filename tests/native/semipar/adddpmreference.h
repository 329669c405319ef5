// R re-implementation of the additive Dirichlet-process regressions on their
// own design under a fixed normal prior, drawing from R's generator in the
// samplers' order; built on the additive-model and Dirichlet-process
// reference code. B is the design the run returns, B0 the prior covariance.
#pragma once

#include "dpreference.h"
#include "rreference.h"
#include "rsession.h"

// Defines two R functions that run a whole sampler and return its draws together with the parts of
// the log marginal likelihood. Each runs a main chain, averages the stored draws, repeats the
// sweeps with alpha (and in the scale version s2) held at its average to collect ordinates, and
// then evaluates the likelihood there. The result is likelihood plus priors minus posterior
// ordinates, all in logs. Because the draws are meant to be replayed one for one, the order of the
// random calls is part of the definition; next_normal exposes where the generator stands at the
// end.
inline void define_adddpm_reference() {
    // Helpers such as priors, beta_draw, ref_step_ls and lme are used below without being defined
    // there. R resolves such names when a function runs, so they must be in the session before
    // add_ls_ref or add_sc_ref is called.
    define_reference();
    // The qualifier matters: without it this line would repeat the call above.
    dptest::define_reference();
    // The loop index runs from -n0 to m - 1, and sweeps with i >= 0 are stored in column i + 1: n0
    // = 2 and m = 3 give -2 to 2 and fill columns 1 to 3. The prior of alpha has mean am and sd
    // asd: 5 and 2 give shape 6.25 and rate 1.25. The starting variance in add_sc_ref divides by n
    // - k, so it needs more observations than columns. In both functions logmarg subtracts joint,
    // the averaged product of ordinates, while pdfb only reports the last sweep.
    rtest::eval(R"R(
# location-and-scale mixture; m orderings in the likelihood
add_ls_ref <- function(y, B, b0, B0, kappa, s2m, s2sd, am, asd, n0, m) {
  pr <- priors(s2m, s2sd, 1, 1); aa <- am^2 / asd^2; ba <- am / asd^2
  n <- length(y); P0 <- solve(B0)
  beta <- drop(solve(crossprod(B), crossprod(B, y)))
  s2 <- (pr$d0 / 2) / rgamma(n, pr$nu0 / 2); z <- rnorm(n)
  st <- list(theta = cbind(sqrt(kappa * s2) * z, s2), xb = drop(B %*% beta), alpha = 10)
  step <- function(st, astar = NULL) ref_step_ls(y, B, st, kappa, pr$nu0, pr$d0, aa, ba, astar)
  d <- list(beta = matrix(0, ncol(B), m), alpha = numeric(m), K = numeric(m))
  for (i in seq(-n0, length.out = n0 + m)) {
    s <- step(st)
    beta <- beta_draw(s$XX, s$Xy, 1, P0, b0)$beta
    if (i >= 0) { d$beta[, i + 1] <- beta; d$alpha[i + 1] <- s$alpha; d$K[i + 1] <- s$K }
    st <- list(theta = s$theta, xb = drop(B %*% beta), alpha = s$alpha)
  }
  betabar <- rowMeans(d$beta); alphabar <- mean(d$alpha); oa <- ob <- numeric(m)
  for (j in 1:m) {
    s <- step(st, alphabar)
    bd <- beta_draw(s$XX, s$Xy, 1, P0, b0)
    oa[j] <- s$ord; ob[j] <- ldmvn(betabar, bd$b1, bd$P1)
    st <- list(theta = s$theta, xb = drop(B %*% bd$beta), alpha = s$alpha)
  }
  pj <- lme(ob + oa)
  L <- ref_lik_ls(y, drop(B %*% betabar), alphabar, kappa, pr$nu0, pr$d0, m)
  r <- list(beta = d$beta, alpha = d$alpha, K = d$K, loglik = lme(L)$v,
            priorbeta = ldmvn(betabar, b0, P0), prioralph = dgamma(alphabar, aa, ba, log = TRUE),
            pdfb = ob[m], joint = pj$v, O = rbind(pj$w), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$prioralph - r$joint
  r
}

# scale mixture; 2500 orderings in the likelihood
add_sc_ref <- function(y, B, b0, B0, nu, s2m, s2sd, am, asd, n0, m) {
  pr <- priors(s2m, s2sd, 1, 1); aa <- am^2 / asd^2; ba <- am / asd^2
  n <- length(y); k <- ncol(B); P0 <- solve(B0)
  beta <- drop(solve(crossprod(B), crossprod(B, y)))
  s2 <- sum((y - B %*% beta)^2) / (n - k)
  g <- list(om = rep(1, n), alpha = 5, xb = drop(B %*% beta))
  step <- function(g, s2, astar = NULL) {
    s <- ref_sweep_sc(y, g$xb, s2, g$om, nu, g$alpha)
    l <- ref_lam(y - g$xb, s2, s$labels, nu)
    a <- ref_alpha(n, length(l$lam), rbeta(1, g$alpha + 1, n), aa, ba, astar)
    w <- sqrt(l$lamobs)
    list(om = l$lamobs, alpha = a$a, ord = a$ord, K = length(s$counts), Xt = B * w, yt = y * w)
  }
  d <- list(beta = matrix(0, k, m), s2 = numeric(m), alpha = numeric(m), nu1 = numeric(m),
            d1 = numeric(m), K = numeric(m))
  for (i in seq(-n0, length.out = n0 + m)) {
    g <- step(g, s2)
    beta <- beta_draw(crossprod(g$Xt), crossprod(g$Xt, g$yt), s2, P0, b0)$beta
    s <- s2_draw(drop(g$yt - g$Xt %*% beta), pr$nu0, pr$d0); s2 <- s$s2
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$s2[i + 1] <- s2; d$alpha[i + 1] <- g$alpha
      d$nu1[i + 1] <- s$nu1; d$d1[i + 1] <- s$d1; d$K[i + 1] <- g$K
    }
    g$xb <- drop(B %*% beta)
  }
  betabar <- rowMeans(d$beta); s2bar <- mean(d$s2); alphabar <- mean(d$alpha)
  ps <- lme(ldig(s2bar, d$nu1 / 2, d$d1 / 2)); oa <- ob <- numeric(m)
  for (j in 1:m) {
    g <- step(g, s2bar, alphabar)
    bd <- beta_draw(crossprod(g$Xt), crossprod(g$Xt, g$yt), s2bar, P0, b0)
    oa[j] <- g$ord; ob[j] <- ldmvn(betabar, bd$b1, bd$P1)
    g$xb <- drop(B %*% bd$beta)
  }
  pj <- lme(ob + oa)
  L <- ref_lik_sc(y, drop(B %*% betabar), s2bar, alphabar, nu, 2500)
  r <- list(beta = d$beta, s2 = d$s2, alpha = d$alpha, K = d$K, loglik = lme(L)$v,
            priorbeta = ldmvn(betabar, b0, P0), priors2 = ldig(s2bar, pr$nu0 / 2, pr$d0 / 2),
            prioralph = dgamma(alphabar, aa, ba, log = TRUE), pdfs2 = ps$v, pdfb = ob[m],
            joint = pj$v, O = rbind(ps$w, pj$w), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priors2 + r$prioralph - (r$joint + r$pdfs2)
  r
}
)R");
}
