# The classed result list of the continuous routine, for the three models.

a <- fixture()
J <- 4L
q <- 3L
n <- length(a$y)
set.seed(21)
fits <- list(gaussian = est0(a), t = est0(a, model = "t"), dpm = est0(a, model = "dpm"))

test_that("the list has its eight elements, class and element shapes for every model", {
  for (model in names(fits)) {
    r <- fits[[model]]
    k <- ncol(r$datls$B)
    expect_kelvorantis(r)

    d <- r$datls
    expect_identical(names(d), c("y", "V0", "W", "B", "Bf", "Kf", "L0pf_"))
    expect_identical(d$y, a$y)
    expect_identical(d$V0, a$V0)
    expect_identical(d$W, a$W)
    expect_identical(dim(d$B), c(n, k))
    expect_identical(dim(d$Bf), c(J, 1L))
    expect_identical(dim(d$Kf), c(q, 1L))
    expect_identical(dim(d$L0pf_), c(J, 1L))
    bs <- vapply(d$Bf, ncol, 1L)
    expect_identical(bs, c(2L, 7L, 5L, 1L))
    expect_equal(do.call(cbind, d$Bf), d$B, tolerance = 0)
    expect_identical(vapply(d$Kf, length, 1L), c(8L, 6L, 0L))
    for (j in 1:J) {
      L <- d$L0pf_[[j]]
      expect_identical(dim(L), c(bs[j], bs[j]))
      expect_true(all(L[lower.tri(L)] == 0))
    }

    expect_identical(r$datintls, list(n = n, n0 = 5L, m = 30L))

    g <- r$datgls
    expect_identical(names(g), c("W", "ghat", "gsd"))
    expect_identical(g$W, a$W)
    expect_identical(dim(g$ghat), c(n, q))
    expect_identical(dim(g$gsd), c(n, q))

    s2rows <- if (model == "dpm") k else 1L
    cn <- c("postmean", "postsd", "postmedian", "lower", "upper", "ineff")
    ts <- r$thetasummaryls
    expect_identical(names(ts), c("beta", "s2", "lam"))
    expect_identical(lapply(ts, dim), list(beta = c(k, 6L), s2 = c(s2rows, 6L), lam = c(4L, 6L)))
    for (tab in ts) expect_identical(dimnames(tab), list(NULL, cn))

    tm <- r$thetamls
    expect_identical(names(tm), c("beta", "s2", "lam"))
    expect_identical(lapply(tm, dim), list(beta = c(30L, k), s2 = c(30L, s2rows), lam = c(30L, 4L)))
    for (x in tm) {
      expect_s3_class(x, "mcmc")
      expect_identical(attr(x, "mcpar"), c(1, 30, 1))
    }
    if (model == "dpm") expect_identical(unclass(tm$s2), unclass(tm$beta))

    p <- r$priormsdls
    expect_identical(names(p), c("beta", "s2", "lam", "beta0r_", "A0_", "A0inv_"))
    expect_identical(lapply(p, dim), list(beta = c(k, 2L), s2 = c(1L, 2L), lam = c(4L, 2L),
                                          beta0r_ = c(k, 1L), A0_ = c(k, k), A0inv_ = c(k, k)))
    for (tab in p[1:3]) expect_identical(dimnames(tab), list(NULL, c("priormean", "priorsd")))

    l <- r$logmargls
    expect_identical(names(l), c("nu", "logmarg", "loglik", "priors2", "priorbeta",
                                 "priorlamst", "pdfb", "pdfs2", "pdflamst", "nse"))
    for (x in l) expect_true(is.double(x) && length(x) == 1)
  }
})

test_that("summaries, function estimates and prior tables agree with their draws and inputs", {
  for (r in fits) {
    expect_consistent_fit(r, a)
    expect_identical(unname(r$priormsdls$s2), cbind(a$s2mean, a$s2sd))
  }
})

test_that("the marginal-likelihood list holds NA where a model has no such term", {
  l <- fits$gaussian$logmargls
  expect_identical(l$nu, NA_real_)
  expect_equal(l$logmarg, l$loglik + l$priorbeta + l$priorlamst + l$priors2 -
                 (l$pdflamst + l$pdfs2 + l$pdfb), tolerance = 1e-12)
  expect_true(all(is.finite(unlist(l[-1]))))
  for (model in c("t", "dpm")) {
    l <- fits[[model]]$logmargls
    expect_identical(l$priors2, NA_real_)
    expect_identical(l$pdfs2, NA_real_)
    expect_true(all(is.finite(unlist(l[c("logmarg", "loglik", "priorbeta", "priorlamst",
                                         "pdfb", "pdflamst", "nse")]))))
  }
  expect_identical(fits$t$logmargls$nu, 5)
  expect_identical(fits$dpm$logmargls$nu, NA_real_)
})

test_that("the same seed gives the same fit and the generator's state advances", {
  for (model in c("gaussian", "t", "dpm")) {
    set.seed(3)
    x <- est0(a, model = model)
    after <- .Random.seed
    set.seed(3)
    s0 <- .Random.seed
    y <- est0(a, model = model)
    expect_identical(x, y)
    expect_identical(.Random.seed, after)
    expect_false(identical(after, s0))
  }
})

test_that("the response stays the R object passed; matrices become plain doubles", {
  b <- a
  b$y <- setNames(as.integer(round(10 * a$y)), paste0("o", seq_along(a$y)))
  b$V0 <- a$V0
  dimnames(b$V0) <- list(NULL, c("one", "x"))
  storage.mode(b$V0) <- "double"
  b$W <- a$W
  colnames(b$W) <- c("w1", "w2", "w3")
  set.seed(2)
  r <- est0(b, n0 = 2.9, m = 100.7, s2mean = c(0.5, 7), s2sd = c(1, 8))
  expect_identical(r$datls$y, b$y)
  expect_identical(r$datls$V0, unname(b$V0))
  expect_identical(r$datls$W, unname(b$W))
  expect_identical(r$datgls$W, unname(b$W))
  expect_identical(r$datintls, list(n = n, n0 = 2L, m = 100L))
  expect_identical(dim(r$thetamls$beta)[1], 100L)
  expect_equal(unname(r$priormsdls$s2), matrix(c(0.5, 1), 1))
  set.seed(2)
  d <- est0(a, y = as.double(b$y), n0 = 2L, m = 100L, s2mean = 0.5, s2sd = 1)
  d$datls$y <- b$y
  expect_identical(r, d)
})

test_that("a dpm estimate above the model's bound on log p(y) carries an infinite nse", {
  # cluster variances held near 1e-7 by their prior: the reduced run stays in
  # narrow modes far from betabar, and some seeds' estimates exceed
  # -(n/2) log(2 pi d0 / (nu0 + n - 1)), which no log p(y) of the model does
  set.seed(11); m <- 60; W <- cbind(runif(m), runif(m)); V0 <- cbind(1, rnorm(m))
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(m, sd = 0.3))
  b <- list(y = y, V0 = V0, W = W, nknots = matrix(c(8L, 6L), ncol = 1), pmean = rep(0, 6),
            lamstmean = rep(1, 3), lamstsd = rep(2, 3), cvec = rep(1, 3), s2mean = 1e-7,
            s2sd = 1e-8, model = "dpm", nu = 5, kappa = 1, alphamean = 1, alphasd = 1,
            n0 = 500L, m = 2000L)
  a0 <- (1e-7 / 1e-8)^2 + 2
  nu0 <- 2 * a0; d0 <- 2 * (a0 - 1) * 1e-7
  bound <- -m / 2 * log(2 * pi * d0 / (nu0 + m - 1))
  over <- logical(5)
  for (seed in 1:5) {
    set.seed(seed)
    l <- est0(b)$logmargls
    over[seed] <- l$logmarg > bound
    expect_identical(is.infinite(l$nse), over[seed], info = seed)
    expect_true(is.finite(l$logmarg))
  }
  expect_identical(over, c(TRUE, FALSE, TRUE, FALSE, TRUE))
  set.seed(1)
  l <- est0(b, model = "gaussian")$logmargls
  expect_lt(l$logmarg, bound)
  expect_true(is.finite(l$nse))
})

test_that("a gaussian estimate above the largest likelihood of y on B carries an infinite nse", {
  # no log p(y) of y = B beta + e, e ~ N(0, s2 I), exceeds the likelihood at the
  # least-squares fit. y scaled by 1e40-1e74 with the intercept's prior mean
  # and the s2 prior scaled alike: the smoothness prior holds the intercept
  # within about 1 of its mean, finer than the draws resolve, and logmarg is
  # the rounding of two cancelling terms
  set.seed(11); m <- 60; W <- cbind(runif(m), runif(m)); V0 <- cbind(1, rnorm(m))
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(m, sd = 0.3))
  b <- list(y = y, V0 = V0, W = W, nknots = matrix(c(8L, 6L), ncol = 1), pmean = rep(0, 6),
            lamstmean = rep(1, 3), lamstsd = rep(2, 3), cvec = rep(1, 3), s2mean = 1,
            s2sd = 10, model = "gaussian", nu = 5, kappa = 1, alphamean = 1, alphasd = 1,
            n0 = 100L, m = 2000L)
  lmbound <- function(r) {
    y <- r$datls$y
    -length(y) / 2 * (log(2 * pi * deviance(lm(y ~ 0 + r$datls$B)) / length(y)) + 1)
  }
  for (s in c(1, 1e40, 1e60, 1e74)) {
    set.seed(1)
    r <- est0(b, y = s * y, pmean = c(s * mean(y), rep(0, 5)), s2mean = s^2, s2sd = 10 * s^2)
    l <- r$logmargls
    info <- paste("y x", s)
    expect_true(is.finite(l$logmarg), info = info)
    expect_identical(l$logmarg > lmbound(r), s > 1, info = info)
    expect_identical(is.infinite(l$nse), s > 1, info = info)
  }

  # ordinary fits stay below the bound with a finite nse: short and long runs,
  # covariates on large ranges, a tight s2 prior, the data scaled with every
  # prior (lambda* by 1 / s^2), 200 observations
  a <- fixture()
  wide <- within(a, W <- cbind(56 + 143 * W[, 1], 18 + 49 * W[, 2], 1e3 * W[, 3]))
  cases <- list(list(a, list()), list(a, list(m = 2000L)), list(wide, list(m = 2000L)),
                list(b, list()), list(b, list(s2mean = 0.1, s2sd = 0.01)),
                list(b, list(y = 1e-3 * y, s2mean = 1e-6, s2sd = 1e-5, lamstmean = rep(1e6, 3),
                             lamstsd = rep(2e6, 3))),
                list(fixture(200, 3), list(m = 500L)))
  for (i in seq_along(cases)) {
    for (seed in 1:3) {
      set.seed(seed)
      r <- do.call(est0, c(cases[[i]][1], cases[[i]][[2]]))
      l <- r$logmargls
      expect_lt(l$logmarg, lmbound(r) - 5)
      expect_true(is.finite(l$nse) && l$nse > 0, info = paste("case", i, "seed", seed))
    }
  }
})

test_that("a binary estimate above log p(y) = 0 carries an infinite nse", {
  # the 60 observations above with y above its mean: in some runs the reduced
  # run's ordinate average of beta misses betabar and logmarg comes out above
  # 0, which no likelihood of a 0/1 response reaches
  set.seed(11); m <- 60; W <- cbind(runif(m), runif(m)); V0 <- cbind(1, rnorm(m))
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(m, sd = 0.3))
  b <- list(y = as.numeric(y > mean(y)), V0 = V0, W = W, nknots = matrix(c(8L, 6L), ncol = 1),
            pmean = rep(0, 6), lamstmean = rep(1, 3), lamstsd = rep(2, 3), cvec = rep(1, 3),
            model = "gaussian", nu = 5, n0 = 500L, m = 2000L)
  cases <- list(list(args = list(model = "t", nu = 5), seeds = 1:10, above = 3L),
                list(args = list(model = "t", nu = 1), seeds = 1:10, above = integer(0)),
                list(args = list(), seeds = 1:10, above = integer(0)),
                list(args = list(y = rep(1, m), n0 = 2000L, m = 8000L), seeds = 1L, above = 1L),
                list(args = list(y = rep(0, m), n0 = 100L, m = 400L), seeds = 1L, above = 1L),
                list(args = list(y = as.numeric(V0[, 2] > 0)), seeds = 1L, above = 1L))
  for (cs in cases) {
    above <- integer(0)
    for (seed in cs$seeds) {
      set.seed(seed)
      l <- do.call(probest0, c(list(b), cs$args))$logmargls
      info <- paste(deparse(cs$args), "seed", seed)
      expect_true(is.finite(l$logmarg), info = info)
      expect_equal(l$logmarg, l$loglik + l$priorbeta + l$priorlamst - (l$pdflamst + l$pdfb),
                   tolerance = 1e-12, info = info)
      expect_identical(is.infinite(l$nse), l$logmarg > 0, info = info)
      expect_identical(is.finite(l$nse), l$logmarg <= 0, info = info)
      if (l$logmarg > 0) above <- c(above, seed)
    }
    expect_identical(above, cs$above, info = deparse(cs$args))
  }
})
