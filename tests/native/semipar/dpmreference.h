// R re-implementation of the additive sampler with Dirichlet-process
// mixture errors, drawing from R's generator in the sampler's order, built
// on the additive-model and Dirichlet-process reference code.
#pragma once

#include "dpreference.h"
#include "rreference.h"
#include "rsession.h"

// Defines dpm_ref, which runs the sampler in R, then a second chain with alpha and the smoothing
// parameters fixed at their means, and combines likelihood, priors and ordinates into logmarg. The
// sequence of random calls must stay as it is for draws to match one by one.
inline void define_dpm_reference() {
    define_reference();
    // Must run before dpm_ref is called, since its sweep relies on ref_step_ls and other helpers
    // defined elsewhere.
    dptest::define_reference();
    // B0 is a precision here, rebuilt by scaleprior whenever lambda changes. Each beta draw uses
    // the lambda of the sweep before, because lamst_draw needs the new beta first. The chain
    // starts with one shared mean and variance for all observations, so it takes one gamma and one
    // normal draw at the start, whatever n is.
    rtest::eval(R"R(
dpm_ref <- function(y, B, b0, b0f, P0, L0f, bs, kappa, s2m, s2sd, lm, lsd, cc, am, asd, n0, m) {
  pr <- priors(s2m, s2sd, lm, lsd); aa <- am^2 / asd^2; ba <- am / asd^2
  n <- length(y); K <- length(bs); lambda <- lm / cc
  B0 <- scaleprior(P0, lambda, bs)
  beta <- drop(solve(crossprod(B) + B0, crossprod(B, y) + B0 %*% b0))
  s20 <- (pr$d0 / 2) / rgamma(1, pr$nu0 / 2); mu0 <- sqrt(kappa * s20) * rnorm(1)
  st <- list(theta = cbind(rep(mu0, n), s20), xb = drop(B %*% beta), alpha = 10)
  step <- function(st, astar = NULL) ref_step_ls(y, B, st, kappa, pr$nu0, pr$d0, aa, ba, astar)
  d <- list(beta = matrix(0, ncol(B), m), lam = matrix(0, K, m), lamst = matrix(0, K, m),
            nu1 = matrix(0, K, m), d1 = matrix(0, K, m), alpha = numeric(m))
  for (i in seq(-n0, length.out = n0 + m)) {
    s <- step(st)
    beta <- beta_draw(s$XX, s$Xy, 1, scaleprior(P0, lambda, bs), b0)$beta
    l <- lamst_draw(beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc)
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$lam[, i + 1] <- l$lam; d$lamst[, i + 1] <- l$lamst
      d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1; d$alpha[i + 1] <- s$alpha
    }
    lambda <- l$lam; st <- list(theta = s$theta, xb = drop(B %*% beta), alpha = s$alpha)
  }
  betabar <- rowMeans(d$beta); lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  alphabar <- mean(d$alpha)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); oa <- ob <- numeric(m)
  for (j in 1:m) {
    s <- step(st, alphabar)
    bd <- beta_draw(s$XX, s$Xy, 1, B0, b0)
    oa[j] <- s$ord; ob[j] <- ldmvn(betabar, bd$b1, bd$P1)
    st <- list(theta = s$theta, xb = drop(B %*% bd$beta), alpha = s$alpha)
  }
  pb <- lme(oa + ob)
  L <- ref_lik_ls(y, drop(B %*% betabar), alphabar, kappa, pr$nu0, pr$d0, m)
  r <- list(beta = d$beta, s2 = t(d$beta), lam = d$lam, lambar = lambar, B0invbar = B0,
            loglik = lme(L)$v, priorbeta = ldmvn(betabar, b0, B0),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfb = pb$v, O = rbind(pl$w, pb$w), next_normal = rnorm(1))
  r$logmarg <- dgamma(alphabar, aa, ba, log = TRUE) + r$loglik + r$priorbeta + r$priorlamst -
    (r$pdflamst + r$pdfb)
  r
}
)R");
}
