# Fits without smooth covariates: W with no columns, the linear block alone.

# y = 1 - 0.5 x + e on an intercept and one covariate; one prior block
linfixture <- function(n = 60, seed = 5) {
  set.seed(seed)
  V0 <- cbind(1, rnorm(n))
  list(y = drop(V0 %*% c(1, -0.5)) + rnorm(n, sd = 0.4), V0 = V0,
       W = matrix(numeric(0), n, 0), nknots = matrix(integer(0), 0, 1), pmean = c(0, 0),
       lamstmean = 2, lamstsd = 1, cvec = 0.5, s2mean = 0.5, s2sd = 1, model = "gaussian",
       nu = 5, kappa = 1, alphamean = 1, alphasd = 1, n0 = 50L, m = 300L)
}

test_that("every model fits the linear block alone, with n x 0 function estimates", {
  a <- linfixture()
  b <- modifyList(a[c("y", "V0", "W", "nknots", "pmean", "lamstmean", "lamstsd", "cvec",
                      "model", "nu", "n0", "m")], list(y = as.numeric(a$y > 1)))
  set.seed(1)
  fits <- list(est0(a), est0(a, model = "t"), est0(a, model = "dpm"), probest0(b),
               probest0(b, model = "t"))
  for (r in fits) {
    expect_kelvorantis(r)
    expect_identical(r$datgls$W, a$W)
    expect_identical(dim(r$datgls$ghat), c(60L, 0L))
    expect_identical(dim(r$datgls$gsd), c(60L, 0L))
    expect_identical(dim(r$datls$Bf), c(1L, 1L))
    expect_identical(r$datls$B, a$V0)
    expect_length(r$datls$Kf, 0)
    expect_identical(dim(r$thetasummaryls$lam), c(1L, 6L))
    l <- unlist(r$logmargls)
    expect_true(all(is.finite(l[c("logmarg", "loglik", "priorbeta", "pdfb", "nse")])))
  }
  for (r in fits[1:3]) expect_consistent_fit(r, a)
  for (r in fits[4:5]) expect_consistent_fit(r, b)
})

test_that("the Gaussian fit's likelihood part matches the exact marginal at the mean lambda", {
  a <- linfixture()
  a$m <- 2000L
  set.seed(7)
  r <- est0(a)
  l <- r$logmargls
  # logmarg less the lambda* terms estimates log p(y | lambda* = its posterior mean)
  est <- l$logmarg - l$priorlamst + l$pdflamst
  lambar <- r$thetasummaryls$lam[1, "postmean"]

  # exact: beta ~ N(b0, (lambar A0inv)^-1) integrated analytically, then the
  # inverse-gamma prior of s2 by quadrature over log s2
  X <- a$V0
  n <- nrow(X)
  P <- lambar * r$priormsdls$A0inv_
  C0 <- X %*% solve(P, t(X))
  e <- a$y - X %*% a$pmean
  sh <- a$s2mean^2 / a$s2sd^2 + 2
  sc <- (sh - 1) * a$s2mean
  logf <- function(t) vapply(t, function(ti) {
    s2 <- exp(ti)
    R <- chol(diag(s2, n) + C0)
    z <- backsolve(R, e, transpose = TRUE)
    -n / 2 * log(2 * pi) - sum(log(diag(R))) - sum(z^2) / 2 +
      sh * log(sc) - lgamma(sh) - (sh + 1) * ti - sc / s2 + ti
  }, 0)
  top <- optimize(logf, c(-10, 5), maximum = TRUE)
  # log s2 has a posterior sd of about sqrt(2 / n): +-8 holds all of its mass
  exact <- top$objective +
    log(integrate(function(t) exp(logf(t) - top$objective), top$maximum - 8, top$maximum + 8,
                rel.tol = 1e-10)$value)
  expect_equal(est, exact, tolerance = max(4 * l$nse, 0.005) / abs(exact))
})
