# Priors whose standard deviation is far below their mean, as users fix a
# smoothing precision, a variance or the concentration; and Student-t errors
# with degrees of freedom up to 1e300. Gamma shapes mean^2/sd^2 then reach
# 1e200 and log-gamma values 1e203.

# 60 observations, V0 = [1, x], two smooth columns with 8 and 6 knots.
tightfixture <- function() {
  set.seed(11)
  n <- 60
  W <- cbind(runif(n), runif(n))
  V0 <- cbind(1, rnorm(n))
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(n, sd = 0.3))
  list(y = y, V0 = V0, W = W, nknots = matrix(c(8L, 6L), ncol = 1), pmean = rep(0, 6),
       lamstmean = rep(1, 3), lamstsd = rep(2, 3), cvec = rep(1, 3), s2mean = 1, s2sd = 10,
       model = "gaussian", nu = 5, kappa = 1, alphamean = 1, alphasd = 1, n0 = 100L, m = 2000L)
}

# logmarg and nse of the fit of model on the fixture with the replacements
# in ..., after seed 1; "probit" and "tlink" go to the binary routine on
# y > mean(y).
tightfit <- function(model, ...) {
  a <- modifyList(tightfixture(), list(...))
  set.seed(1)
  r <- if (model %in% c("probit", "tlink")) {
    b <- a[c("y", "V0", "W", "nknots", "pmean", "lamstmean", "lamstsd", "cvec", "model", "nu",
             "n0", "m")]
    b$y <- as.numeric(a$y > mean(a$y))
    b$model <- if (model == "probit") "gaussian" else "t"
    probest0(b)
  } else {
    est0(a, model = model)
  }
  c(logmarg = r$logmargls$logmarg, nse = r$logmargls$nse)
}

test_that("a prior held tight at its mean gives the fit with that parameter fixed", {
  # each row: the model, the prior's sd argument and further replacements;
  # the sd runs from 1e-4 to 1e-100, and each value must lie within a few
  # nse of the one at sd 1e-6 (before, 1e-8 gave -35.95 against -48.73 in
  # the Gaussian model, 1e-20 exactly 0, and the dpm fit with s2mean 0.13
  # fell to -13722 at s2sd 1e-100); a mean of 0.3 keeps the posterior mean
  # off the mode by its rounding, a million sd's and more at sd 1e-100
  rows <- list(
    list("gaussian", "lamstsd"), list("t", "lamstsd"), list("dpm", "lamstsd"),
    list("probit", "lamstsd"), list("tlink", "lamstsd"),
    list("gaussian", "lamstsd", lamstmean = rep(0.3, 3)),
    list("t", "lamstsd", lamstmean = rep(0.3, 3)),
    list("dpm", "lamstsd", lamstmean = rep(0.3, 3)),
    list("probit", "lamstsd", lamstmean = rep(0.3, 3)),
    list("gaussian", "lamstsd2", lamstmean = rep(0.3, 3)),
    list("dpm", "lamstsd2", lamstmean = rep(0.3, 3)),
    list("gaussian", "s2sd"), list("t", "s2sd"), list("dpm", "s2sd"),
    list("gaussian", "s2sd", s2mean = 0.13), list("t", "s2sd", s2mean = 0.13),
    list("dpm", "s2sd", s2mean = 0.13), list("dpm", "alphasd"),
    list("dpm", "alphasd", alphamean = 0.3))
  for (row in rows) {
    model <- row[[1]]
    arg <- row[[2]]
    more <- row[-(1:2)]
    at <- function(sd) {
      # lamstsd2: the second block's lambda* alone held, the others free
      v <- switch(arg, lamstsd = rep(sd, 3), lamstsd2 = c(2, sd, 2), sd)
      do.call(tightfit, c(list(model), setNames(list(v), sub("2$", "", arg)), more))
    }
    ref <- at(1e-6)
    for (sd in c(1e-4, 1e-8, 1e-12, 1e-20, 1e-100)) {
      got <- at(sd)
      info <- paste(model, arg, sd, paste(names(more), sapply(more, `[`, 1), collapse = " "))
      expect_true(all(is.finite(got)), info = info)
      expect_true(got[["logmarg"]] != 0, info = info)
      expect_lt(abs(got[["logmarg"]] - ref[["logmarg"]]),
                4 * max(got[["nse"]], ref[["nse"]]), label = info)
    }
  }
})

test_that("Student-t errors approach the Gaussian model as nu grows to 1e300", {
  # before: -50.04 at nu 1e12, -49.75 at 1e13, +135.4 at 1e15, -20734 at
  # 1e300, with nse 0.0135, against the Gaussian model's -50.04
  g <- tightfit("gaussian")
  fits <- lapply(c(1e6, 1e12, 1e13, 1e15, 1e16, 1e100, 1e300),
                 function(nu) tightfit("t", nu = nu))
  for (f in fits) {
    expect_true(all(is.finite(f)))
    expect_lt(abs(f[["logmarg"]] - g[["logmarg"]]), 4 * sqrt(f[["nse"]]^2 + g[["nse"]]^2))
  }
  # from 1e12 on the t density is the normal one to rounding, so are the fits
  big <- vapply(fits[-1], function(f) f[["logmarg"]], 0)
  expect_lt(diff(range(big)), 1e-6)
})
