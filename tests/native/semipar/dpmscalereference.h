// R re-implementation of the additive samplers with Dirichlet-process scale
// mixture errors, one sample or two regimes, drawing from R's generator in
// the samplers' order; built on the additive-model and Dirichlet-process
// reference code.
#pragma once

#include "dpreference.h"
#include "rreference.h"
#include "rsession.h"

// Defines dps_ref, a full run of the sampler with its marginal likelihood estimate, and dps_exact,
// which computes the same kind of quantity without simulation for tiny data sets. In dps_ref a
// main chain is followed by two shorter schemes: the first fixes lambda and collects the ordinate
// of tau2, the second also fixes tau2 and alpha and collects those of alpha and beta. Regimes keep
// their own data, weights, tau2 and alpha in rg and share only beta and its prior. Changing the
// order of the random calls would break a draw by draw comparison.
inline void define_dpmscale_reference() {
    // Supplies, together with the next call, the helpers that the R code uses but does not define,
    // among them start_draw, s2_draw, lamst_draw, ref_sweep_sc and partitions. They are looked up
    // when dps_ref or dps_exact runs, so a missing one would show only at that point and not while
    // the text below is evaluated.
    define_reference();
    // The Dirichlet-process helpers serve each regime separately: step() passes them that regime's
    // own length, weights and alpha. With two regimes, tau must lie between 1 and n - 1, because
    // (tau + 1):n counts downwards otherwise; n = 5 and tau = 5 would give the indices 6 and 5.
    // The reported s2 is tau2 * nu / (nu - 2), a variance only for nu above 2; nu = 5 gives the
    // factor 5/3.
    dptest::define_reference();
    // In bdraw the two forms turn the same normals into different draws of beta, so they are not
    // interchangeable. In dps_exact a cluster finds its row of L by its bits: observations 1 and 3
    // give 1 + 4 = 5. Work grows fast with n, as 4 observations have 15 partitions and 10 have
    // 115975. Subtracting off before exp avoids underflow, and it is added back in logs. Each
    // regime's tau2 is integrated out inside the loop, but b is shared, so the log likelihoods are
    // summed at each b and b is integrated last.
    rtest::eval(R"R(
# tau = NULL: one sample; else regimes 1..tau and tau+1..n
dps_ref <- function(y, B, b0, b0f, P0, L0f, bs, s2m, s2sd, lm, lsd, cc, am, asd, nu, n0, m,
                    tau = NULL) {
  pr <- priors(s2m, s2sd, lm, lsd); aa <- am^2 / asd^2; ba <- am / asd^2
  n <- length(y); K <- length(bs); lambda <- lm / cc
  st <- start_draw(sum(y^2), crossprod(B, y), n, crossprod(B), b0, scaleprior(P0, lambda, bs),
                   pr$nu0, pr$d0)
  beta <- st$beta
  ix <- if (is.null(tau)) list(1:n) else list(1:tau, (tau + 1):n); R <- length(ix)
  rg <- lapply(ix, function(i) list(y = y[i], X = B[i, , drop = FALSE], t2 = st$s2, alpha = 5,
                                    om = rep(1, length(i))))
  xb <- function(g, beta) drop(g$X %*% beta)
  for (r in 1:R) rg[[r]]$xb <- xb(rg[[r]], beta)
  # cluster pass, cluster values, eta, alpha; then the reweighted data
  step <- function(g, t2, astar = NULL) {
    s <- ref_sweep_sc(g$y, g$xb, t2, g$om, nu, g$alpha)
    l <- ref_lam(g$y - g$xb, t2, s$labels, nu); ng <- length(g$y)
    a <- ref_alpha(ng, length(l$lam), rbeta(1, g$alpha + 1, ng), aa, ba, astar)
    w <- sqrt(l$lamobs)
    g$om <- l$lamobs; g$alpha <- a$a; g$ord <- a$ord; g$K <- length(s$counts)
    g$Xt <- g$X * w; g$yt <- g$y * w
    g
  }
  # one sample: precision form at t2; two regimes: covariance form
  bdraw <- function(rg, t2, B0) {
    if (R == 1) return(beta_draw(crossprod(rg[[1]]$Xt), crossprod(rg[[1]]$Xt, rg[[1]]$yt), t2,
                                 B0, b0))
    XX <- 0; Xy <- 0
    for (r in 1:R) {
      XX <- XX + crossprod(rg[[r]]$Xt) / t2[r]; Xy <- Xy + crossprod(rg[[r]]$Xt, rg[[r]]$yt) / t2[r]
    }
    P1 <- XX + B0; B1 <- solve(P1); b1 <- drop(B1 %*% (Xy + B0 %*% b0))
    list(beta = b1 + drop(t(chol(B1)) %*% rnorm(length(b1))), b1 = b1, P1 = P1)
  }
  t2of <- function() vapply(rg, function(g) g$t2, 0)
  d <- list(beta = matrix(0, ncol(B), m), lam = matrix(0, K, m), lamst = matrix(0, K, m),
            nu1 = matrix(0, K, m), d1 = matrix(0, K, m), tau2 = matrix(0, R, m),
            alpha = matrix(0, R, m), K = matrix(0, R, m))
  for (i in seq(-n0, length.out = n0 + m)) {
    for (r in 1:R) rg[[r]] <- step(rg[[r]], rg[[r]]$t2)
    beta <- bdraw(rg, t2of(), scaleprior(P0, lambda, bs))$beta
    for (r in 1:R)
      rg[[r]]$t2 <- s2_draw(drop(rg[[r]]$yt - rg[[r]]$Xt %*% beta), pr$nu0, pr$d0)$s2
    l <- lamst_draw(beta, b0f, L0f, bs, pr$lnu0, pr$ld0, cc)
    if (i >= 0) {
      d$beta[, i + 1] <- beta; d$lam[, i + 1] <- l$lam; d$lamst[, i + 1] <- l$lamst
      d$nu1[, i + 1] <- l$nu1; d$d1[, i + 1] <- l$d1; d$tau2[, i + 1] <- t2of()
      d$alpha[, i + 1] <- vapply(rg, function(g) g$alpha, 0)
      d$K[, i + 1] <- vapply(rg, function(g) g$K, 0)
    }
    lambda <- l$lam
    for (r in 1:R) rg[[r]]$xb <- xb(rg[[r]], beta)
  }
  betabar <- rowMeans(d$beta); lambar <- rowMeans(d$lam); lamstbar <- rowMeans(d$lamst)
  t2bar <- rowMeans(d$tau2); alphabar <- rowMeans(d$alpha)
  pl <- ord_lamst(lamstbar, d$nu1, d$d1)
  B0 <- scaleprior(P0, lambar, bs); o1 <- oa <- ob <- numeric(m)
  for (t in 1:m) {
    for (r in 1:R) rg[[r]] <- step(rg[[r]], rg[[r]]$t2)
    beta <- bdraw(rg, t2of(), B0)$beta
    for (r in 1:R) {
      s <- s2_draw(drop(rg[[r]]$yt - rg[[r]]$Xt %*% beta), pr$nu0, pr$d0); rg[[r]]$t2 <- s$s2
      o1[t] <- o1[t] + ldig(t2bar[r], s$nu1 / 2, s$d1 / 2)
      rg[[r]]$xb <- xb(rg[[r]], beta)
    }
  }
  for (t in 1:m) {
    for (r in 1:R) {
      rg[[r]] <- step(rg[[r]], t2bar[r], alphabar[r]); oa[t] <- oa[t] + rg[[r]]$ord
    }
    b <- bdraw(rg, t2bar, B0); ob[t] <- ldmvn(betabar, b$b1, b$P1)
    for (r in 1:R) rg[[r]]$xb <- xb(rg[[r]], b$beta)
  }
  p1 <- lme(o1); pb <- lme(oa + ob)
  L <- 0
  for (r in 1:R)
    L <- L + ref_lik_sc(rg[[r]]$y, xb(rg[[r]], betabar), t2bar[r], alphabar[r], nu, 2500)
  r <- list(beta = d$beta, tau2 = d$tau2, s2 = t(d$tau2 * nu / (nu - 2)), lam = d$lam,
            lambar = lambar, B0invbar = B0, alpha = d$alpha, K = d$K,
            loglik = lme(L)$v, priorbeta = ldmvn(betabar, b0, B0),
            priortau2 = sum(ldig(t2bar, pr$nu0 / 2, pr$d0 / 2)),
            priorlamst = sum(dgamma(lamstbar, pr$lnu0 / 2, rate = pr$ld0 / 2, log = TRUE)),
            pdflamst = pl$v, pdftau2 = p1$v, pdfb = pb$v,
            O = rbind(pl$w, p1$w, pb$w), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + r$priorlamst +
    sum(dgamma(alphabar, aa, ba, log = TRUE)) + r$priortau2 -
    (r$pdflamst + r$pdftau2 + r$pdfb)
  r
}

# The exact log marginal likelihood of y_r = b + e in regimes r (the list
# ys), e_i ~ N(0, tau2_r / omega_i), the omega of a regime from a Dirichlet
# process with base measure Gamma(nu/2, rate nu/2) and concentration
# alpha_r ~ Gamma(aa, rate ba), tau2_r ~ IG(nu0/2, d0/2), and b ~ N(b0,
# 1/(P0 lambda*)), lambda* ~ Gamma(sh, rate rt) integrated out (a Student-t).
# Given (b, tau2_r) a regime's likelihood is the sum over all partitions of
# its observations of prod_k (n_k - 1)! m(e_k) alpha^K / prod_{i<n}(alpha + i),
# m the t marginal of a cluster; alpha enters only through the K-th moments,
# integrated once; tau2 (on the log scale) and b by the trapezoidal rule.
dps_exact <- function(ys, nu, nu0, d0, aa, ba, b0, sh, rt, P0, nb = 101, nt = 81) {
  sc <- sqrt(rt / (sh * P0)); yall <- unlist(ys); w <- diff(range(yall))
  b <- seq(min(yall) - w, max(yall) + w, length = nb)
  lt <- seq(log(d0 / nu0) - 7, log(d0 / nu0) + 5, length = nt); t2 <- exp(lt)
  trap <- function(v, h) h * (sum(v) - (v[1] + v[length(v)]) / 2)
  G <- expand.grid(b = b, t2 = t2); lh <- 0
  for (y in ys) {
    n <- length(y); P <- partitions(n); K <- apply(P, 1, max)
    lw <- vapply(seq_len(n), function(k) log(integrate(function(a)
      exp(k * log(a) - rowSums(log(outer(a, 0:(n - 1), "+"))) + dgamma(a, aa, ba, log = TRUE)),
      0, Inf, rel.tol = 1e-10)$value), 0)
    # the log marginal of every subset of the observations (bit i: y[i + 1])
    L <- t(vapply(seq_len(2^n - 1), function(s) {
      mem <- bitwAnd(s, 2^(0:(n - 1))) > 0; p <- sum(mem)
      Q <- sum(y[mem]^2) - 2 * G$b * sum(y[mem]) + p * G$b^2
      lgamma(p) + lgamma((nu + p) / 2) - lgamma(nu / 2) - p / 2 * log(nu * pi * G$t2) -
        (nu + p) / 2 * log1p(Q / (nu * G$t2))
    }, numeric(nrow(G))))
    off <- max(L[2^n - 1, ]); acc <- 0
    for (r in seq_len(nrow(P))) {
      bl <- vapply(seq_len(K[r]), function(k) sum(2^(which(P[r, ] == k) - 1)), 0)
      acc <- acc + exp(lw[K[r]] + colSums(L[bl, , drop = FALSE]) - off)
    }
    lpt <- nu0 / 2 * log(d0 / 2) - lgamma(nu0 / 2) - nu0 / 2 * lt - d0 / 2 / t2
    F <- matrix(acc, nb, nt) * rep(exp(lpt), each = nb)
    lh <- lh + off + log(apply(F, 1, trap, h = lt[2] - lt[1]))
  }
  x <- lh + dt((b - b0) / sc, 2 * sh, log = TRUE) - log(sc); M <- max(x)
  M + log(trap(exp(x - M), b[2] - b[1]))
}
)R");
}
