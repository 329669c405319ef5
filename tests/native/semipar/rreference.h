// R re-implementation of the additive-model samplers, drawing from R's
// generator in the samplers' order, so that a run replays after the same
// set.seed. Defined in R's global environment by define_reference().
#pragma once

#include "rsession.h"

// Loads one R script whose entry points gauss_ref, t_ref and mh_ref each run a sampler and then
// estimate its log marginal likelihood. The first two share main_run, which draws beta, the scale
// and the block multipliers in turn; mh_ref has its own loop, because it updates the log scale psi
// before beta. Afterwards the multipliers are fixed at their mean lambar, and reduced runs
// continue from the last sweep's values to average the ordinates. Each logmarg adds likelihood and
// priors and subtracts those ordinates. Call this before any of the R functions is used, and set
// the seed immediately before a reference run.
inline void define_reference() {
    // The raw string ends at the first parenthesis followed by R and a quote, so the R code must
    // not contain that sequence. The order and size of random calls matter as much as their
    // values: gauss_ref keeps only s2 from start_draw, yet the unused beta still consumes its
    // normals, and next_normal is drawn last to expose any drift in the stream. Sweeps count from
    // -n0, so n0 = 3 and m = 25 run i = -3 to 24 and store columns 1 to 25. In lme, subtracting
    // the maximum prevents underflow: two values of -1000 give -1000, with weights 1 and 1.
    rtest::eval(R"R(
scaleprior <- function(P0, s, bs) {
  at <- 0
  for (j in seq_along(bs)) {
    ix <- at + seq_len(bs[j]); P0[ix, ix] <- s[j] * P0[ix, ix]; at <- at + bs[j]
  }
  P0
}
ldmvn <- function(x, mu, P) {
  U <- chol(P); z <- U %*% (x - mu)
  sum(log(diag(U))) - length(x) / 2 * log(2 * pi) - sum(z^2) / 2
}
ldig <- function(x, a, b) dgamma(1 / x, a, rate = b, log = TRUE) - 2 * log(x)
lme <- function(x) { M <- max(x); list(v = M + log(mean(exp(x - M))), w = exp(x - M)) }
priors <- function(s2m, s2sd, lm, lsd) {
  a <- s2m^2 / s2sd^2 + 2
  list(nu0 = 2 * a, d0 = 2 * (a - 1) * s2m, lnu0 = 2 * lm^2 / lsd^2, ld0 = 2 * lm / lsd^2)
}
# joint conjugate draw: one gamma, then k normals
start_draw <- function(yy, Xy, n, XX, b0, B0, nu0, d0) {
  P1 <- XX + B0; B1 <- solve(P1); b1 <- B1 %*% (Xy + B0 %*% b0)
  sc <- ((sum(b0 * (B0 %*% b0)) - sum(b1 * (P1 %*% b1))) + (d0 + yy)) / 2
  s2 <- sc / rgamma(1, (n + nu0) / 2)
  list(beta = drop(b1 + sqrt(s2) * t(chol(B1)) %*% rnorm(length(b1))), s2 = s2)
}
# precision form: b1 + backsolve(chol(P1), z)
beta_draw <- function(XX, Xy, s2, B0, b0) {
  P1 <- XX / s2 + B0; b1 <- drop(solve(P1, Xy / s2 + B0 %*% b0))
  list(beta = b1 + backsolve(chol((P1 + t(P1)) / 2), rnorm(length(b1))), b1 = b1, P1 = P1)
}
s2_draw <- function(e, nu0, d0) {
  nu1 <- length(e) + nu0; d1 <- sum(e^2) + d0
  list(s2 = (d1 / 2) / rgamma(1, nu1 / 2), nu1 = nu1, d1 = d1)
}
lamst_draw <- function(beta, b0f, L0f, bs, lnu0, ld0, cc) {
  K <- length(bs); lamst <- nu1 <- d1 <- numeric(K); at <- 0
  for (j in 1:K) {
    ix <- at + seq_len(bs[j])
    u <- L0f[[j]] %*% (beta[ix] - b0f[[j]]) / sqrt(cc[j])
    nu1[j] <- bs[j] + lnu0[j]; d1[j] <- ld0[j] + sum(u^2)
    lamst[j] <- rgamma(1, nu1[j] / 2) / (d1[j] / 2); at <- at + bs[j]
  }
  list(lamst = lamst, lam = lamst / cc, nu1 = nu1, d1 = d1)
}
# square roots of the scale-mixture weights of t errors
t_weights <- function(y, X, beta, t2, nu) {
  q <- drop(y - X %*% beta)^2 / t2 + nu
  sqrt(rgamma(length(y), (nu + 1) / 2, scale = 2) / q)
}
ord_lamst <- function(lamstbar, nu1d, d1d)
  lme(colSums(dgamma(lamstbar, nu1d / 2, rate = d1d / 2, log = TRUE)))

# main run shared by both models; the t model reweights the data first
main_run <- function(y, B, b0, b0f, P0, L0f, bs, pr, lambda, cc, s2, beta, nu, n0, m) {
  K <- length(bs)
  d <- list(beta = matrix(0, ncol(B), m), s2 = numeric(m), lam = matrix(0, K, m),
            lamst = matrix(0, K, m), nu1 = matrix(0, K, m), d1 = matrix(0, K, m))
  XX <- crossprod(B); Xy <- crossprod(B, y)
  for (i in seq(-n0, length.out = n0 + m)) {
    if (!is.null(nu)) {
      w <- t_weights(y, B, beta, s2, nu)
      Xt <- B * w; XX <- crossprod(Xt); Xy <- crossprod(Xt, y * w)
    } else { Xt <- B; w <- 1 }
    beta <- beta_draw(XX, Xy, s2, scaleprior(P0, lambda, bs), b0)$beta
    s2 <- s2_draw(drop(y * w - Xt %*% beta), pr$nu0, pr$d0)$s2
    l <- lamst_draw(beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc)
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$s2[i + 1] <- s2; d$lam[, i + 1] <- l$lam
      d$lamst[, i + 1] <- l$lamst; d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1
    }
    lambda <- l$lam
  }
  d$last_s2 <- s2; d$last_beta <- beta
  d
}

gauss_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, cc, n0, m) {
  pr <- priors(s2m, s2sd, lm, lsd); lambda <- lm / cc
  XX <- crossprod(B); Xy <- crossprod(B, y)
  s2 <- start_draw(sum(y^2), Xy, length(y), XX, b0, scaleprior(P0, lambda, bs),
                   pr$nu0, pr$d0)$s2
  d <- main_run(y, B, b0, b0f, P0, L0f, bs, pr, lambda, cc, s2, NULL, NULL, n0, m)
  betabar <- rowMeans(d$beta); s2bar <- mean(d$s2)
  lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); s2 <- d$last_s2; ord <- numeric(m)
  for (t in 1:m) {
    beta <- beta_draw(XX, Xy, s2, B0, b0)$beta
    s <- s2_draw(drop(y - B %*% beta), pr$nu0, pr$d0); s2 <- s$s2
    ord[t] <- ldig(s2bar, s$nu1 / 2, s$d1 / 2)
  }
  ps <- lme(ord)
  fb <- beta_draw(XX, Xy, s2bar, B0, b0)
  r <- list(beta = d$beta, s2 = d$s2, lam = d$lam, lambar = lambar, B0invbar = B0,
            loglik = sum(dnorm(y, B %*% betabar, sqrt(s2bar), log = TRUE)),
            priorbeta = ldmvn(betabar, b0, B0), priors2 = ldig(s2bar, pr$nu0 / 2, pr$d0 / 2),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfs2 = ps$v, pdfb = ldmvn(betabar, fb$b1, fb$P1),
            O = rbind(pl$w, ps$w), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priorlamst + r$priors2 -
    (r$pdflamst + r$pdfs2 + r$pdfb)
  r
}

# own = TRUE: the least-squares start (nothing drawn) and a standard error
# from the tau2 and beta ordinates only
t_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, cc, nu, n0, m, own = FALSE) {
  pr <- priors(s2m, s2sd, lm, lsd); lambda <- lm / cc
  if (own) {
    beta <- qr.solve(B, y); e <- drop(y - B %*% beta)
    st <- list(beta = beta, s2 = sum(e^2) / (length(y) - ncol(B)))
  } else {
    st <- start_draw(sum(y^2), crossprod(B, y), length(y), crossprod(B), b0,
                     scaleprior(P0, lambda, bs), pr$nu0, pr$d0)
  }
  d <- main_run(y, B, b0, b0f, P0, L0f, bs, pr, lambda, cc, st$s2, st$beta, nu, n0, m)
  betabar <- rowMeans(d$beta); t2bar <- mean(d$s2)
  lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); t2 <- d$last_s2; beta <- d$last_beta
  o1 <- o2 <- numeric(m)
  for (t in 1:m) {
    w <- t_weights(y, B, beta, t2, nu); Xt <- B * w
    beta <- beta_draw(crossprod(Xt), crossprod(Xt, y * w), t2, B0, b0)$beta
    s <- s2_draw(drop(y * w - Xt %*% beta), pr$nu0, pr$d0); t2 <- s$s2
    o1[t] <- ldig(t2bar, s$nu1 / 2, s$d1 / 2)
  }
  for (t in 1:m) {
    w <- t_weights(y, B, beta, t2bar, nu); Xt <- B * w
    fb <- beta_draw(crossprod(Xt), crossprod(Xt, y * w), t2bar, B0, b0); beta <- fb$beta
    o2[t] <- ldmvn(betabar, fb$b1, fb$P1)
  }
  p1 <- lme(o1); p2 <- lme(o2)
  r <- list(beta = d$beta, tau2 = d$s2, s2 = d$s2 * nu / (nu - 2), lam = d$lam,
            lambar = lambar, B0invbar = B0,
            loglik = sum(dt(drop(y - B %*% betabar) / sqrt(t2bar), nu, log = TRUE)) -
              length(y) * log(sqrt(t2bar)),
            priorbeta = ldmvn(betabar, b0, B0), priortau2 = ldig(t2bar, pr$nu0 / 2, pr$d0 / 2),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdftau2 = p1$v, pdfb = p2$v,
            O = if (own) rbind(p1$w, p2$w) else rbind(pl$w, p1$w, p2$w),
            next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priorlamst + r$priortau2 -
    (r$pdflamst + r$pdftau2 + r$pdfb)
  r
}
# t errors with the log squared scale psi drawn by a Metropolis-Hastings step
# (normal prior on psi from 10000 inverse-gamma draws, t_10 proposal at the
# mode of four Newton steps); terms at psi* = mean(psi), tau2* = exp(psi*)
mh_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, cc, nu, n0, m) {
  pr <- priors(s2m, s2sd, lm, lsd); lambda <- lm / cc; n <- length(y); K <- length(bs)
  a <- s2m^2 / s2sd^2 + 2; lp <- log((a - 1) * s2m / rgamma(10000, a))
  pm <- mean(lp); pv <- var(lp)
  hk <- function(p, e) sum(dt(e / exp(p / 2), nu, log = TRUE) - p / 2) +
    dnorm(p, pm, sqrt(pv), log = TRUE)
  newton <- function(p, e, N) {
    for (s in seq_len(N)) {
      E <- nu * exp(p); q <- e^2
      g <- sum((nu + 1) / 2 * q / (E + q) - 0.5); H <- -sum((nu + 1) / 2 * E * q / (E + q)^2)
      v <- -1 / H; p <- p - g / H
    }
    list(mode = p, v = v)
  }
  lq <- function(x, nt) dt((x - nt$mode) / sqrt(nt$v), 10, log = TRUE) - log(sqrt(nt$v))
  prop <- function(nt) nt$mode + sqrt(nt$v) * rnorm(1) / sqrt(rchisq(1, 10) / 10)
  mh <- function(p, e, nt, pstar) {
    x <- prop(nt)
    if (log(runif(1)) <= hk(x, e) - hk(p, e) + lq(p, nt) - lq(x, nt)) p <- x
    list(psi = p, num = exp(lq(pstar, nt)) *
      min(1, exp(hk(pstar, e) - hk(p, e) + lq(p, nt) - lq(pstar, nt))))
  }
  tbeta <- function(beta, t2, B0, star) {
    w <- t_weights(y, B, beta, t2, nu); Xt <- B * w
    beta_draw(crossprod(Xt), crossprod(Xt, y * w), t2, B0, b0)
  }
  d <- list(beta = matrix(0, ncol(B), m), tau2 = numeric(m), psi = numeric(m),
            lam = matrix(0, K, m), lamst = matrix(0, K, m), nu1 = matrix(0, K, m),
            d1 = matrix(0, K, m))
  beta <- qr.solve(B, y); psi <- 0
  for (i in seq(-n0, length.out = n0 + m)) {
    e <- drop(y - B %*% beta)
    psi <- mh(psi, e, newton(psi, e, 4), 0)$psi
    beta <- tbeta(beta, exp(psi), scaleprior(P0, lambda, bs))$beta
    l <- lamst_draw(beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc); lambda <- l$lam
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$tau2[i + 1] <- exp(psi); d$psi[i + 1] <- psi
      d$lam[, i + 1] <- l$lam; d$lamst[, i + 1] <- l$lamst
      d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1
    }
  }
  betabar <- rowMeans(d$beta); lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  pstar <- mean(d$psi); t2star <- exp(pstar)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1); B0 <- scaleprior(P0, lambar, bs)
  num <- den <- ob <- numeric(m)
  for (t in 1:m) {
    e <- drop(y - B %*% beta)
    s <- mh(psi, e, newton(psi, e, 3), pstar); psi <- s$psi; num[t] <- s$num
    beta <- tbeta(beta, exp(psi), B0)$beta
  }
  for (t in 1:m) {
    e <- drop(y - B %*% beta); nt <- newton(pstar, e, 3); x <- prop(nt)
    den[t] <- min(1, exp(hk(x, e) + lq(pstar, nt) - hk(pstar, e) - lq(x, nt)))
    fb <- tbeta(beta, t2star, B0); beta <- fb$beta
    ob[t] <- ldmvn(betabar, fb$b1, fb$P1)
  }
  pb <- lme(ob)
  r <- list(beta = d$beta, tau2 = d$tau2, s2 = d$tau2 * nu / (nu - 2), psi = d$psi,
            lam = d$lam, lambar = lambar, B0invbar = B0,
            loglik = sum(dt(drop(y - B %*% betabar) / sqrt(t2star), nu, log = TRUE)) -
              n * log(sqrt(t2star)),
            priorbeta = ldmvn(betabar, b0, B0), priorpsi = dnorm(pstar, pm, sqrt(pv), log = TRUE),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdfpsi = log(mean(num) / mean(den)), pdfb = pb$v,
            O = rbind(pl$w, pb$w, num, den), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priorlamst + r$priorpsi -
    (r$pdflamst + r$pdfpsi + r$pdfb)
  r
}
)R");
}
