# Covariates on their own, large ranges: the block prior precisions of the
# smooth functions are positive definite but very badly conditioned.

# 768 observations, three smooth covariates on 56-199, 18-67 and 21-81 with
# 12 knots each and an intercept: a continuous response z and y = (z > 0)
widefixture <- function(n = 768, seed = 3) {
  set.seed(seed)
  W <- cbind(runif(n, 56, 199), runif(n, 18, 67), runif(n, 21, 81))
  z <- -1 + sin((W[, 1] - 56) / 143 * pi) + ((W[, 2] - 42) / 25)^2 - 0.01 * (W[, 3] - 51) +
    rnorm(n)
  list(y = z, V0 = matrix(1, n, 1), W = W, nknots = matrix(12L, 3), pmean = rep(0, 7),
       lamstmean = rep(1, 4), lamstsd = rep(1, 4), cvec = rep(1, 4), s2mean = 1, s2sd = 1,
       model = "gaussian", nu = 5, kappa = 1, alphamean = 1, alphasd = 1, n0 = 10L, m = 30L)
}

# The log prior density of the coefficients at the posterior means, block by
# block from the basis's Cholesky factors R_j of the unscaled block precisions
blockprior <- function(r, L0pf) {
  beta <- r$thetasummaryls$beta[, "postmean"]
  lam <- r$thetasummaryls$lam[, "postmean"]
  d <- beta - drop(r$priormsdls$beta0r_)
  e <- cumsum(vapply(L0pf, ncol, 1L))
  sum(vapply(seq_along(L0pf), function(j) {
    R <- sqrt(lam[j]) * L0pf[[j]]
    z <- R %*% d[(e[j] - ncol(R) + 1):e[j]]
    -ncol(R) / 2 * log(2 * pi) + sum(log(diag(R))) - sum(z^2) / 2
  }, 0))
}

test_that("every model completes on covariates with large ranges", {
  a <- widefixture()
  b <- modifyList(a[c("y", "V0", "W", "nknots", "pmean", "lamstmean", "lamstsd", "cvec",
                      "model", "nu", "n0", "m")], list(y = as.numeric(a$y > 0)))
  # at this seed a fresh factorisation of the whole prior precision fails for
  # each of the five fits
  fits <- list()
  for (md in c("gaussian", "t", "dpm")) {
    set.seed(3)
    fits[[md]] <- est0(a, model = md)
  }
  for (md in c("gaussian", "t")) {
    set.seed(3)
    fits[[paste0("binary ", md)]] <- probest0(b, model = md)
  }
  L0pf <- fits$gaussian$datls$L0pf_
  # the precisions the blocks' factors stand for are far from unit condition
  expect_gt(max(vapply(L0pf, function(R) kappa(R, exact = TRUE)^2, 0)), 1e8)
  for (nm in names(fits)) {
    l <- fits[[nm]]$logmargls
    expect_true(all(is.finite(c(l$logmarg, l$loglik, l$priorbeta, l$pdfb, l$nse))), info = nm)
    expect_equal(l$priorbeta, blockprior(fits[[nm]], L0pf), tolerance = 1e-10, info = nm)
  }
  l <- fits$gaussian$logmargls
  expect_equal(l$logmarg, l$loglik + l$priorbeta + l$priorlamst + l$priors2 -
                 (l$pdflamst + l$pdfs2 + l$pdfb), tolerance = 1e-12)
})
