// R re-implementation of the conjugate-prior and two-regime samplers, on the
// helpers of define_reference(), and the exact and quadrature values their
// log marginal likelihoods are checked against.
#pragma once

#include "rreference.h"
#include "rsession.h"

// Evaluates one block of R source in the test session, so that later rtest::eval calls can use its
// functions by name; a suite calls this once before its tests. The two *_ref functions replay a
// sampler draw by draw: the caller sets the same seed first, and each random call must keep its
// kind, size and order. That is why conj_ref makes a gamma and k normal draws whose values it
// discards. next_normal is drawn last, so a stream that has drifted shows up even when the stored
// results agree. The quadrature functions draw nothing and depend only on their arguments.
inline void define_variant_reference() {
    // Has to run before any function below is called, since their bodies use its helpers: priors,
    // scaleprior, start_draw, lamst_draw, s2_draw, t_weights, the log densities ldig and ldmvn,
    // and the ordinate averages ord_lamst and lme. R looks these names up when a function runs,
    // not when it is defined, so a missing helper would surface only in the middle of a test. A
    // change to the draws inside a shared helper also shifts the random stream of both replays
    // here. The mvtnorm package is needed only once a density that names it is evaluated.
    define_reference();
    // The raw string ends at the first parenthesis followed by R and a double quote, so the R text
    // must not contain that sequence. Sweeps run from -n0 and are stored from 0 on: n0 = 3, m = 25
    // gives -3 to 24, 28 sweeps filling columns 1 to 25. In tworeg_ref, regimes reads the current
    // beta and scales overwrites s2 through <<-, so beta must be assigned between them, and the
    // reduced runs continue from the last state. With t errors the weights depend on beta, hence a
    // second reduced run for its ordinate; Gaussian errors need one draw. The quadratures add a +
    // b as the Jacobian of integrating over logs.
    rtest::eval(R"R(
# conjugate prior: every sweep the joint draw of (beta, s2), then lambda*
# with block j's quadratic form divided by c_j s2
conj_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, cc, n0, m) {
  pr <- priors(s2m, s2sd, lm, lsd); lambda <- lm / cc; K <- length(bs); k <- ncol(B)
  n <- length(y); XX <- crossprod(B); Xy <- crossprod(B, y); yy <- sum(y^2)
  d <- list(beta = matrix(0, k, m), s2 = numeric(m), lam = matrix(0, K, m),
            lamst = matrix(0, K, m), nu1 = matrix(0, K, m), d1 = matrix(0, K, m))
  for (i in seq(-n0, length.out = n0 + m)) {
    st <- start_draw(yy, Xy, n, XX, b0, scaleprior(P0, lambda, bs), pr$nu0, pr$d0)
    l <- lamst_draw(st$beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc * st$s2)
    lambda <- l$lamst / cc
    if (i >= 0) {
      d$beta[, i + 1] <- st$beta; d$s2[i + 1] <- st$s2; d$lam[, i + 1] <- lambda
      d$lamst[, i + 1] <- l$lamst; d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1
    }
  }
  betabar <- rowMeans(d$beta); s2bar <- mean(d$s2)
  lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); P1 <- XX + B0; b1 <- drop(solve(P1, Xy + B0 %*% b0))
  sc <- ((sum(b0 * (B0 %*% b0)) - sum(b1 * (P1 %*% b1))) + (pr$d0 + yy)) / 2
  rgamma(1, (n + pr$nu0) / 2); rnorm(k)  # the discarded draws of the ordinate call
  r <- list(beta = d$beta, s2 = d$s2, lam = d$lam, lambar = lambar, B0invbar = B0,
            loglik = sum(dnorm(y, B %*% betabar, sqrt(s2bar), log = TRUE)),
            priorbeta = ldmvn(betabar, b0, B0 / s2bar),
            priors2 = ldig(s2bar, pr$nu0 / 2, pr$d0 / 2),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfs2 = ldig(s2bar, (n + pr$nu0) / 2, sc),
            pdfb = ldmvn(betabar, b1, P1 / s2bar), O = rbind(pl$w), next_normal = rnorm(1))
  r$logmarg <- r$priorbeta + r$priors2 + r$priorlamst + r$loglik -
    (r$pdfs2 + r$pdfb + r$pdflamst)
  r
}

# B B0^-1 B' through the Cholesky factor of B0, whose blocks may differ in
# scale by many orders of magnitude
prior_cov <- function(B, B0) crossprod(backsolve(chol(B0), t(B), transpose = TRUE))

# log density of y given the smoothing precisions lam under the conjugate
# prior: multivariate t with nu0 degrees of freedom
conj_logpy <- function(y, B, b0, P0, bs, lam, nu0, d0) {
  S <- d0 / nu0 * (diag(length(y)) + prior_cov(B, scaleprior(P0, lam, bs)))
  mvtnorm::dmvt(y, drop(B %*% b0), S, df = nu0, log = TRUE)
}

# the same in the precision form, from the least-squares residual (QR), whose
# terms keep their digits beside a response far from 0
conj_logpy_ls <- function(y, B, b0, P0, bs, lam, nu0, d0) {
  B0 <- scaleprior(P0, lam, bs); P1 <- crossprod(B) + B0; n <- length(y)
  bls <- qr.coef(qr(B), y)
  b1 <- bls + drop(solve(P1, crossprod(B, y - B %*% bls) + B0 %*% (b0 - bls)))
  u <- b1 - b0; d1 <- d0 + sum((y - B %*% b1)^2) + sum(u * (B0 %*% u))
  lgamma((n + nu0) / 2) - lgamma(nu0 / 2) + nu0 / 2 * log(d0) - (n + nu0) / 2 * log(d1) -
    n / 2 * log(pi) + sum(log(diag(chol(B0)))) - sum(log(diag(chol(P1))))
}

# log of the sum of exp(f) times the cell area h (a rule on a grid that
# covers the mass of a smooth integrand)
lquad <- function(f, h) { M <- max(f); M + log(sum(exp(f - M)) * h) }

# log marginal likelihood of the conjugate model by quadrature over the
# logs of two lambda*, on the grids u1 and u2
conj_quad <- function(y, B, b0, P0, bs, s2m, s2sd, lm, lsd, cc, u1, u2) {
  pr <- priors(s2m, s2sd, lm, lsd)
  f <- outer(u1, u2, Vectorize(function(a, b) {
    ls <- exp(c(a, b))
    conj_logpy(y, B, b0, P0, bs, ls / cc, pr$nu0, pr$d0) +
      sum(dgamma(ls, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)) + a + b
  }))
  lquad(f, diff(u1[1:2]) * diff(u2[1:2]))
}

# two-sample coefficient draw in the covariance form b1 + chol(B1)'z
two_draw <- function(C, s2, B0, b0) {
  P1 <- C[[1]]$XX / s2[1] + C[[2]]$XX / s2[2] + B0; B1 <- solve(P1)
  b1 <- drop(B1 %*% (C[[1]]$Xy / s2[1] + C[[2]]$Xy / s2[2] + B0 %*% b0))
  list(beta = b1 + drop(t(chol(B1)) %*% rnorm(length(b1))), b1 = b1, P1 = P1)
}

# two regimes split at tau; Gaussian errors for nu = NULL, else t errors
tworeg_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, tau, lm, lsd, cc, nu, n0, m) {
  pr <- priors(s2m, s2sd, lm, lsd); lambda <- lm / cc; K <- length(bs); k <- ncol(B)
  st <- start_draw(sum(y^2), crossprod(B, y), length(y), crossprod(B), b0,
                   scaleprior(P0, lambda, bs), pr$nu0, pr$d0)
  s2 <- c(st$s2, st$s2); beta <- st$beta
  rows <- list(seq_len(tau), (tau + 1):length(y))
  # each regime's (reweighted) data and cross-products given the scales t2
  regimes <- function(t2) lapply(1:2, function(g) {
    yg <- y[rows[[g]]]; Xg <- B[rows[[g]], , drop = FALSE]
    w <- if (is.null(nu)) 1 else t_weights(yg, Xg, beta, t2[g], nu)
    list(Xt = Xg * w, yt = yg * w, XX = crossprod(Xg * w), Xy = crossprod(Xg * w, yg * w))
  })
  # both scale draws given beta; ord gets the log ordinates at bar
  scales <- function(C, bar = NULL) {
    o <- 0
    for (g in 1:2) {
      s <- s2_draw(drop(C[[g]]$yt - C[[g]]$Xt %*% beta), pr$nu0, pr$d0); s2[g] <<- s$s2
      if (!is.null(bar)) o <- o + ldig(bar[g], s$nu1 / 2, s$d1 / 2)
    }
    o
  }
  d <- list(beta = matrix(0, k, m), s2 = matrix(0, 2, m), lam = matrix(0, K, m),
            lamst = matrix(0, K, m), nu1 = matrix(0, K, m), d1 = matrix(0, K, m))
  for (i in seq(-n0, length.out = n0 + m)) {
    C <- regimes(s2)
    beta <- two_draw(C, s2, scaleprior(P0, lambda, bs), b0)$beta
    scales(C)
    l <- lamst_draw(beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc)
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$s2[, i + 1] <- s2; d$lam[, i + 1] <- l$lam
      d$lamst[, i + 1] <- l$lamst; d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1
    }
    lambda <- l$lam
  }
  betabar <- rowMeans(d$beta); s2bar <- rowMeans(d$s2)
  lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); o1 <- o2 <- numeric(m)
  for (t in 1:m) {
    C <- regimes(s2)
    beta <- two_draw(C, s2, B0, b0)$beta
    o1[t] <- scales(C, s2bar)
  }
  p1 <- lme(o1)
  if (is.null(nu)) {
    fb <- two_draw(regimes(s2bar), s2bar, B0, b0)
    pb <- list(v = ldmvn(betabar, fb$b1, fb$P1))
  } else {
    for (t in 1:m) {
      C <- regimes(s2bar); fb <- two_draw(C, s2bar, B0, b0); beta <- fb$beta
      o2[t] <- ldmvn(betabar, fb$b1, fb$P1)
    }
    pb <- lme(o2)
  }
  e <- drop(y - B %*% betabar); sd <- sqrt(rep(s2bar, c(tau, length(y) - tau)))
  r <- list(beta = d$beta, s2 = d$s2, lam = d$lam, lambar = lambar, B0invbar = B0,
            priorbeta = ldmvn(betabar, b0, B0),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfb = pb$v)
  pv <- sum(ldig(s2bar, pr$nu0 / 2, pr$d0 / 2))
  if (is.null(nu)) {
    r <- c(r, list(loglik = sum(dnorm(e, 0, sd, log = TRUE)), priors2 = pv, pdfs2 = p1$v,
                   O = rbind(pl$w, p1$w)))
    r$logmarg <- r$loglik + r$priorbeta + r$priorlamst + r$priors2 -
      (r$pdflamst + r$pdfs2 + r$pdfb)
  } else {
    r <- c(r, list(tau2 = d$s2, loglik = sum(dt(e / sd, nu, log = TRUE) - log(sd)),
                   priortau2 = pv, pdftau2 = p1$v, O = rbind(pl$w, p1$w, pb$w)))
    r$s2 <- d$s2 * nu / (nu - 2)
    r$logmarg <- r$loglik + r$priorbeta + r$priorlamst + r$priortau2 -
      (r$pdflamst + r$pdftau2 + r$pdfb)
  }
  r$s2 <- t(r$s2)  # one column per regime, as the one-regime references store s2
  r$next_normal <- rnorm(1)
  r
}

# log marginal likelihood of the two-regime Gaussian model at fixed
# smoothing precisions lam, by quadrature over the logs of both variances
tworeg_quad <- function(y, B, b0, P0, bs, lam, tau, s2m, s2sd, u1, u2) {
  pr <- priors(s2m, s2sd, 1, 1); n <- length(y)
  S0 <- prior_cov(B, scaleprior(P0, lam, bs)); mu <- drop(B %*% b0)
  f <- outer(u1, u2, Vectorize(function(a, b) {
    s <- exp(c(a, b))
    mvtnorm::dmvnorm(y, mu, S0 + diag(rep(s, c(tau, n - tau))), log = TRUE) +
      sum(ldig(s, pr$nu0 / 2, pr$d0 / 2)) + a + b
  }))
  lquad(f, diff(u1[1:2]) * diff(u2[1:2]))
}
)R");
}
