// R re-implementations of the parametric samplers, drawing from R's
// generator in the samplers' order, so that a run replays after the same
// set.seed, and the data helpers of the parametric tests.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "replay.h"
#include "rsession.h"

namespace ptest {

// A regression problem made in R: `code` defines y and X (and whatever else
// the test needs) in R's global environment.
struct Data {
    arma::vec y;
    arma::mat X;
};
// The variables stay in R's global environment afterwards, so a reference sampler called next can
// use the same y and X.
inline Data data(const std::string& code) {
    rtest::eval(code);
    // Both names are read back after the code has run; one that it does not define is taken from
    // whatever an earlier call left there.
    return {rtest::vec("y"), rtest::mat("X")};
}

// The run-to-run spread of the log marginal likelihood over independent
// runs on fixed data against the standard errors they report: (S - 1) sd^2
// / mean(nse^2) within the central 99.9% of the chi-square law with S - 1
// degrees of freedom, S the number of runs.
inline void expect_spread_within_nse(const arma::vec& logmarg, const arma::vec& nse) {
    // At least two runs are needed, since one run leaves zero degrees of freedom and no spread.
    const double df = logmarg.n_elem - 1.0;
    // arma::var divides by S - 1, so the product is the sum of squared deviations. With 21 runs,
    // sd 0.10 and root mean square nse 0.08, x = 20 * 0.01 / 0.0064 = 31.25, inside a band of
    // about 5.4 to 47.5.
    const double x = df * arma::var(logmarg) / arma::mean(nse % nse);
    const std::string q = "qchisq(c(0.0005, 0.9995), " + std::to_string(df) + ")";
    const arma::vec band = rtest::vec(q);
    // Falling below the band means the reported errors are too large for the observed spread. A
    // NaN in x fails both comparisons.
    EXPECT_GT(x, band(0)) << "sd " << arma::stddev(logmarg) << " rms nse "
                          << std::sqrt(arma::mean(nse % nse));
    // Rising above the band means the reported errors are too small.
    EXPECT_LT(x, band(1)) << "sd " << arma::stddev(logmarg) << " rms nse "
                          << std::sqrt(arma::mean(nse % nse));
}

// Defines the R functions as globals, so it must run before a test calls them. The samplers share
// one plan: sweeps run from -nburn (or -n0) and are stored from index 0 on, so 2 burn-in and 3
// kept sweeps run over -2..2 and fill columns 1 to 3. The log marginal likelihood is then log
// likelihood plus log prior minus log posterior ordinate, at the means of the kept draws.
// next_normal is drawn last, so it matches a native run's next normal only if both consumed the
// same random numbers.
inline void define_reference() {
    // bdraw_cov and bdraw_prec draw from the same normal law but, with two or more coefficients,
    // generally turn the same normals into different betas, so they cannot be exchanged in a
    // replay. Both consume k normals even where only b1 and P1 are used, as in the final fb of
    // gaussreg_ref and gaussregh_ref; dropping those draws would change next_normal. igpair finds
    // the inverse-gamma pair from a mean m and standard deviation s: m = 2, s = 1 gives a = 6, nu0
    // = 12, d0 = 20.
    rtest::eval(R"R(
ldmvn <- function(x, mu, P) {
  U <- chol(P); z <- U %*% (x - mu)
  sum(log(diag(U))) - length(x) / 2 * log(2 * pi) - sum(z^2) / 2
}
ldig <- function(x, a, b) a * log(b) - lgamma(a) - (a + 1) * log(x) - b / x
lme <- function(x) { M <- max(x); list(v = M + log(mean(exp(x - M))), w = exp(x - M)) }
igpair <- function(m, s) { a <- m^2 / s^2 + 2; list(nu0 = 2 * a, d0 = 2 * (a - 1) * m) }
setup <- function(y, X, b0, B0) {
  B0i <- solve(B0)
  list(n = length(y), k = ncol(X), B0i = B0i, B0ib0 = drop(B0i %*% b0),
       XX = crossprod(X), Xy = drop(crossprod(X, y)))
}
ls_start <- function(y, X) {
  b <- qr.solve(X, y); e <- drop(y - X %*% b)
  list(beta = b, s2 = sum(e^2) / (length(y) - ncol(X)))
}
# covariance form: b1 + t(chol(B1)) z
bdraw_cov <- function(XX, Xy, s2, B0i, B0ib0) {
  P1 <- XX / s2 + B0i; B1 <- solve(P1); b1 <- drop(B1 %*% (Xy / s2 + B0ib0))
  list(beta = b1 + drop(t(chol(B1)) %*% rnorm(length(b1))), b1 = b1, P1 = P1)
}
# precision form: b1 + backsolve(chol(P1), z)
bdraw_prec <- function(XX, Xy, s2, B0i, B0ib0) {
  P1 <- XX / s2 + B0i; b1 <- drop(solve(P1, Xy / s2 + B0ib0))
  list(beta = b1 + backsolve(chol((P1 + t(P1)) / 2), rnorm(length(b1))), b1 = b1, P1 = P1)
}
t_weights <- function(y, X, beta, t2, nu) {
  q <- drop(y - X %*% beta)^2 / t2 + nu
  sqrt(rgamma(length(y), (nu + 1) / 2, scale = 2) / q)
}
grid_pick <- function(ll, grid, prior) {
  p <- prior * exp(ll - max(ll)); p <- p / sum(p)
  list(nu = grid[which(runif(1) < cumsum(p))[1]], p = p)
}
lt <- function(y, X, beta, t2, nu)
  sum(dt(drop(y - X %*% beta) / sqrt(t2), nu, log = TRUE) - log(sqrt(t2)))
lbt <- function(y, X, beta, nu) sum(dbinom(y, 1, pt(drop(X %*% beta), nu), log = TRUE))

gaussreg_ref <- function(y, X, b0, B0, nu0, d0, nburn, m, prec = FALSE) {
  S <- setup(y, X, b0, B0); sc <- ls_start(y, X)$s2; if (prec) sc <- 1 / sc
  beta <- matrix(0, S$k, m); s2d <- hd <- nu1 <- d1 <- numeric(m)
  for (i in seq(-nburn, length.out = nburn + m)) {
    b <- bdraw_cov(S$XX, S$Xy, if (prec) 1 / sc else sc, S$B0i, S$B0ib0)$beta
    e <- drop(y - X %*% b); n1 <- S$n + nu0; dd <- d0 + sum(e^2); G <- rgamma(1, n1 / 2)
    sc <- if (prec) G / (dd / 2) else (dd / 2) / G
    if (i >= 0) {
      beta[, i + 1] <- b; s2d[i + 1] <- if (prec) 1 / sc else sc; hd[i + 1] <- sc
      nu1[i + 1] <- n1; d1[i + 1] <- dd
    }
  }
  bbar <- rowMeans(beta); sbar <- if (prec) mean(hd) else mean(s2d)
  o <- lme(if (prec) dgamma(sbar, nu1 / 2, rate = d1 / 2, log = TRUE)
           else ldig(sbar, nu1 / 2, d1 / 2))
  v <- if (prec) 1 / sbar else sbar
  fb <- bdraw_cov(S$XX, S$Xy, v, S$B0i, S$B0ib0)
  r <- list(beta = beta, s2 = s2d, loglik = sum(dnorm(y, X %*% bbar, sqrt(v), log = TRUE)),
            priorbeta = ldmvn(bbar, b0, S$B0i), pdfb = ldmvn(bbar, fb$b1, fb$P1),
            priorscale = if (prec) dgamma(sbar, nu0 / 2, rate = d0 / 2, log = TRUE)
                         else ldig(sbar, nu0 / 2, d0 / 2),
            pdfscale = o$v, O = rbind(o$w), next_normal = rnorm(1))
  r$logmarg <- r$priorbeta + r$priorscale + r$loglik - (r$pdfb + r$pdfscale)
  r
}

# groups: the group sizes, in order
gaussregh_ref <- function(y, X, sizes, b0, B0, nu0, d0, nburn, m) {
  S <- setup(y, X, b0, B0); G <- length(sizes); g <- rep(seq_len(G), sizes)
  s2 <- rep(ls_start(y, X)$s2, G)
  beta <- matrix(0, S$k, m); s2d <- nu1 <- d1 <- matrix(0, G, m)
  wdraw <- function(s2, point = NULL) {
    w <- 1 / sqrt(s2[g]); Xt <- X * w
    bdraw_prec(crossprod(Xt), drop(crossprod(Xt, y * w)), 1, S$B0i, S$B0ib0)
  }
  for (i in seq(-nburn, length.out = nburn + m)) {
    b <- wdraw(s2)$beta; e <- drop(y - X %*% b)
    n1 <- sizes + nu0; dd <- d0 + tapply(e^2, g, sum)
    for (j in 1:G) s2[j] <- (dd[j] / 2) / rgamma(1, n1[j] / 2)
    if (i >= 0) { beta[, i + 1] <- b; s2d[, i + 1] <- s2; nu1[, i + 1] <- n1; d1[, i + 1] <- dd }
  }
  bbar <- rowMeans(beta); s2bar <- rowMeans(s2d)
  o <- lme(colSums(ldig(s2bar, nu1 / 2, d1 / 2)))
  fb <- wdraw(s2bar)
  r <- list(beta = beta, s2 = s2d,
            loglik = sum(dnorm(y, X %*% bbar, sqrt(s2bar[g]), log = TRUE)),
            priorbeta = ldmvn(bbar, b0, S$B0i), priors2 = sum(ldig(s2bar, nu0 / 2, d0 / 2)),
            pdfb = ldmvn(bbar, fb$b1, fb$P1), pdfs2 = o$v, O = rbind(o$w), next_normal = rnorm(1))
  r$logmarg <- r$priorbeta + r$priors2 + r$loglik - (r$pdfb + r$pdfs2)
  r
}

# nu fixed (grid NULL) or drawn from the grid first in every sweep
treg_ref <- function(y, X, b0, B0, nu0, d0, nu, grid, prior, nburn, m) {
  S <- setup(y, X, b0, B0); st <- ls_start(y, X); beta <- st$beta; t2 <- st$s2
  bd <- matrix(0, S$k, m); t2d <- nud <- nu1 <- d1 <- numeric(m)
  pd <- matrix(0, length(grid), m)
  step <- function(beta, t2, nu, draw_t2) {
    w <- t_weights(y, X, beta, t2, nu); Xt <- X * w; yt <- y * w
    fb <- bdraw_prec(crossprod(Xt), drop(crossprod(Xt, yt)), t2, S$B0i, S$B0ib0)
    out <- list(beta = fb$beta, fb = fb, t2 = t2)
    if (draw_t2) {
      out$nu1 <- S$n + nu0; out$d1 <- d0 + sum(drop(yt - Xt %*% fb$beta)^2)
      out$t2 <- (out$d1 / 2) / rgamma(1, out$nu1 / 2)
    }
    out
  }
  for (i in seq(-nburn, length.out = nburn + m)) {
    if (!is.null(grid)) {
      gp <- grid_pick(sapply(grid, function(v) lt(y, X, beta, t2, v)), grid, prior); nu <- gp$nu
    }
    s <- step(beta, t2, nu, TRUE); beta <- s$beta; t2 <- s$t2
    if (i >= 0) {
      bd[, i + 1] <- beta; t2d[i + 1] <- t2; nu1[i + 1] <- s$nu1; d1[i + 1] <- s$d1
      if (!is.null(grid)) { nud[i + 1] <- nu; pd[, i + 1] <- gp$p }
    }
  }
  bbar <- rowMeans(bd); t2bar <- mean(t2d); lpi <- lp <- 0
  if (is.null(grid)) {
    o1 <- lme(ldig(t2bar, nu1 / 2, d1 / 2))
  } else {
    pbar <- rowMeans(pd); j <- which.max(pbar); nu <- grid[j]
    lpi <- log(prior[j]); lp <- log(pbar[j]); x <- numeric(m)
    for (t in 1:m) {
      s <- step(beta, t2, nu, TRUE); beta <- s$beta; t2 <- s$t2
      x[t] <- ldig(t2bar, s$nu1 / 2, s$d1 / 2)
    }
    o1 <- lme(x)
  }
  x <- numeric(m)
  for (t in 1:m) {
    s <- step(beta, t2bar, nu, FALSE); beta <- s$beta
    x[t] <- ldmvn(bbar, s$fb$b1, s$fb$P1)
  }
  o2 <- lme(x)
  r <- list(beta = bd, tau2 = t2d, nu = nud, nuprob = pd, loglik = lt(y, X, bbar, t2bar, nu),
            priorbeta = ldmvn(bbar, b0, S$B0i), priortau2 = ldig(t2bar, nu0 / 2, d0 / 2),
            pdftau2 = o1$v, pdfb = o2$v,
            O = rbind(o1$w, o2$w, if (!is.null(grid)) pd[j, ]), next_normal = rnorm(1))
  r$logmarg <- lpi + r$loglik + r$priorbeta + r$priortau2 - (lp + r$pdftau2 + r$pdfb)
  r
}

# latent utilities by the inverse cdf, normal with scales 1/w or t with nu
zgen <- function(y, mu, w) {
  c <- pnorm(-mu * w); u <- runif(length(y))
  mu + qnorm(u * c * (1 - 2 * y) + (u + c) * y) / w
}
zgent <- function(y, mu, nu) {
  c <- pt(-mu, nu); u <- runif(length(y))
  mu + qt(u * c * (1 - 2 * y) + (u + c) * y, nu)
}

# link: "probit", "t" (nu fixed) or "grid"
binprobit_ref <- function(y, X, b0, B0, link, nu, grid, prior, n0, m) {
  S <- setup(y, X, b0, B0); beta <- qr.solve(X, y); w <- rep(1, S$n)
  P1 <- S$XX + S$B0i; B1 <- solve(P1); R1 <- chol(B1)
  bd <- b1d <- matrix(0, S$k, m); P1d <- vector("list", m); nud <- numeric(m)
  pd <- matrix(0, length(grid), m)
  wstep <- function(z, beta, nu) {
    w <- t_weights(z, X, beta, 1, nu); Xt <- X * w
    list(w = w, fb = bdraw_prec(crossprod(Xt), drop(crossprod(Xt, z * w)), 1, S$B0i, S$B0ib0))
  }
  for (i in seq(-n0, length.out = n0 + m)) {
    if (link == "probit") {
      z <- zgen(y, drop(X %*% beta), w); b1 <- drop(B1 %*% (crossprod(X, z) + S$B0ib0))
      beta <- b1 + drop(t(R1) %*% rnorm(S$k)); P <- P1
    } else {
      if (link == "grid") {
        gp <- grid_pick(sapply(grid, function(v) lbt(y, X, beta, v)), grid, prior)
        nu <- gp$nu
      }
      z <- zgent(y, drop(X %*% beta), nu)
      s <- wstep(z, beta, nu); beta <- s$fb$beta; b1 <- s$fb$b1; P <- s$fb$P1
    }
    if (i >= 0) {
      bd[, i + 1] <- beta; b1d[, i + 1] <- b1; P1d[[i + 1]] <- P
      if (link == "grid") { nud[i + 1] <- nu; pd[, i + 1] <- gp$p }
    }
  }
  bbar <- rowMeans(bd); x <- numeric(m); lpi <- lp <- 0
  if (link == "grid") {
    pbar <- rowMeans(pd); j <- which.max(pbar); nu <- grid[j]
    lpi <- log(prior[j]); lp <- log(pbar[j])
    for (t in 1:m) {
      z <- zgent(y, drop(X %*% beta), nu); s <- wstep(z, beta, nu); beta <- s$fb$beta
      x[t] <- ldmvn(bbar, s$fb$b1, s$fb$P1)
    }
  } else for (t in 1:m) x[t] <- ldmvn(bbar, b1d[, t], P1d[[t]])
  o <- lme(x)
  r <- list(beta = bd, nu = nud, nuprob = pd,
            loglik = if (link == "probit") sum(dbinom(y, 1, pnorm(drop(X %*% bbar)), log = TRUE))
                     else lbt(y, X, bbar, nu),
            priorbeta = ldmvn(bbar, b0, S$B0i), pdfb = o$v,
            O = rbind(o$w, if (link == "grid") pd[j, ]), next_normal = rnorm(1))
  r$logmarg <- r$loglik + r$priorbeta + lpi - (lp + r$pdfb)
  r
}
)R");
}

}  // namespace ptest
