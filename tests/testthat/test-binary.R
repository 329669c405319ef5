# The binary routine: registration, the result list of the probit and t-link
# fits, argument checks, printed text and reproducibility.

b <- bfixture()
J <- 4L
q <- 3L
n <- length(b$y)
set.seed(31)
bfits <- list(probit = probest0(b), tlink = probest0(b, model = "t"))

test_that("the table registers both routines, the binary one with 12 arguments", {
  reg <- getDLLRegisteredRoutines("kelvorantis")$.Call
  expect_identical(names(reg), c("_kelvorantis_kelvorantisest0",
                                 "_kelvorantis_kelvorantisprobest0"))
  expect_identical(reg[[2]]$numParameters, 12L)
  expect_error(.Call("_kelvorantis_kelvorantisprobest0", 1, PACKAGE = "kelvorantis"),
               "Incorrect number of arguments \\(1\\), expecting 12")
  expect_error(.Call("kelvorantisprobest0", 1, PACKAGE = "kelvorantis"), "not available")
})

test_that("the list has the binary elements, classes and shapes for both links", {
  for (link in names(bfits)) {
    r <- bfits[[link]]
    k <- ncol(r$datls$B)
    expect_kelvorantis(r)
    d <- r$datls
    expect_identical(names(d), c("y", "V0", "W", "B", "Bf", "Kf"))
    expect_identical(d$y, b$y)
    expect_identical(d$V0, b$V0)
    expect_identical(d$W, b$W)
    expect_identical(vapply(d$Bf, ncol, 1L), c(2L, 7L, 5L, 1L))
    expect_identical(dim(d$Kf), c(q, 1L))
    expect_identical(r$datintls, list(n = n, n0 = 5L, m = 30L))
    expect_identical(names(r$datgls), c("W", "ghat", "gsd"))
    expect_identical(dim(r$datgls$ghat), c(n, q))

    cn <- c("postmean", "postsd", "postmedian", "lower", "upper", "ineff")
    expect_identical(names(r$thetasummaryls), c("beta", "lam"))
    expect_identical(lapply(r$thetasummaryls, dim), list(beta = c(k, 6L), lam = c(J, 6L)))
    for (tab in r$thetasummaryls) expect_identical(dimnames(tab), list(NULL, cn))
    expect_identical(names(r$thetamls), c("beta", "lam"))
    expect_identical(lapply(r$thetamls, dim), list(beta = c(30L, k), lam = c(30L, J)))
    for (x in r$thetamls) expect_identical(attr(x, "mcpar"), c(1, 30, 1))

    p <- r$priormsdls
    expect_identical(names(p), c("beta", "lam", "beta0r_", "A0_", "A0inv_"))
    expect_identical(lapply(p, dim), list(beta = c(k, 2L), lam = c(J, 2L), beta0r_ = c(k, 1L),
                                          A0_ = c(k, k), A0inv_ = c(k, k)))
    l <- r$logmargls
    expect_identical(names(l), c("nu", "logmarg", "loglik", "priorbeta", "priorlamst", "pdfb",
                                 "pdflamst", "nse"))
    for (x in l) expect_true(is.double(x) && length(x) == 1)
    # nothing of the result is about an error variance
    nm <- function(x) c(names(x), unlist(lapply(x, function(e) if (is.list(e)) nm(e))))
    expect_false(any(grepl("s2", nm(unclass(r)))))
  }
})

test_that("summaries, function estimates, priors and likelihood terms agree with the draws", {
  for (link in names(bfits)) {
    r <- bfits[[link]]
    expect_consistent_fit(r, b)
    l <- r$logmargls
    expect_equal(l$logmarg, l$loglik + l$priorbeta + l$priorlamst - (l$pdflamst + l$pdfb),
                 tolerance = 1e-12)
    eta <- drop(r$datls$B %*% colMeans(unclass(r$thetamls$beta)))
    prob <- if (link == "probit") pnorm(eta) else pt(eta, b$nu)
    expect_equal(l$loglik, sum(dbinom(b$y, 1, prob, log = TRUE)), tolerance = 1e-10)
    expect_true(all(is.finite(unlist(l[-1]))))
  }
  expect_identical(bfits$probit$logmargls$nu, NA_real_)
  expect_identical(bfits$tlink$logmargls$nu, 5)
})

test_that("only the exact string gaussian selects the probit; the others read nu", {
  set.seed(8); t5 <- probest0(b, model = "t")
  for (model in c("Gaussian", "", "dpm")) {
    set.seed(8)
    expect_identical(probest0(b, model = model), t5)
  }
  set.seed(8)
  expect_false(identical(probest0(b), t5))
  # the probit never reads nu
  for (nu in list(NULL, "x", list(), sum)) expect_s3_class(probest0(b, nu = nu), "kelvorantis")
  set.seed(8)
  expect_identical(probest0(b, model = "t", nu = 5L)$logmargls, t5$logmargls)
})

test_that("bad arguments raise the continuous routine's errors, at the binary positions", {
  single <- "Expecting a single value: [extent=0]."
  range <- " must be a finite number within the integer range"
  window <- " must exceed 20, the lag window of the numerical standard error, not "
  cases <- list(
    list(list(n0 = numeric(0)), single),
    list(list(m = integer(0)), single),
    list(list(model = "t", nu = logical(0)), single),
    list(list(n0 = NA), paste0("n0 (argument 11)", range)),
    list(list(m = Inf), paste0("m (argument 12)", range)),
    list(list(n0 = -3), "n0 (argument 11) must not be negative, not -3"),
    list(list(m = 20), paste0("m (argument 12)", window, "20")),
    list(list(m = 0.5), paste0("m (argument 12)", window, "0")),
    list(list(lamstmean = 1:3),
         "lamstmean (argument 6) must have one element per prior block, 4 (1 + ncol(W)), not 3"),
    list(list(cvec = rep(1, 5)),
         "cvec (argument 8) must have one element per prior block, 4 (1 + ncol(W)), not 5"),
    list(list(nknots = 1:3), "Not a matrix."),
    list(list(model = NA), "Expecting a single string value: [type=logical; extent=1]."),
    list(list(model = c("gaussian", "t")),
         "Expecting a single string value: [type=character; extent=2]."),
    list(list(y = replace(b$y, 3, 2)), "y (argument 1) must hold 0 or 1 only; element 3 is 2"),
    list(list(y = replace(b$y, 7, NA)), "y (argument 1) must hold 0 or 1 only; element 7 is NA"),
    list(list(model = "t", nu = -1), "nu (argument 10) must be finite and > 0, not -1"))
  expect_errors(probest0error, b, cases)
  # logical and integer responses are 0/1 responses
  set.seed(2); ref <- probest0(b)
  set.seed(2); lg <- probest0(b, y = b$y == 1)
  expect_identical(lg$datls$y, b$y == 1)
  lg$datls$y <- b$y
  expect_identical(lg, ref)
})

test_that("the banners name the link; nu is converted before the t-link banner", {
  res <- printed(list(list(), list(model = "t"), list(model = ""), list(n0 = -1),
                      list(model = "t", nu = NULL), list(model = "Gaussian", nu = "five")),
                 fix = "bfixture()", run = "probest0error")
  banners <- c(" fitting probit non-parametric model ...",
               rep(" fitting t-link probit non-parametric model ...", 2))
  for (i in 1:3) {
    lines <- res[[i]]$lines
    expect_identical(lines[1], banners[i])
    expect_identical(tail(lines, 2),
                     c(" processing sampled output...", " calculating function estimates..."))
    # the sampler prints only its posterior-mean block for 35 sweeps
    expect_identical(lines[2:8], c("POSTERIOR MEAN", "lambast", lines[4], "", "lambda",
                                   lines[7], ""))
    expect_identical(res[[i]]$error, "")
  }
  expect_length(res[[4]]$lines, 0)
  expect_match(res[[4]]$error, "n0 (argument 11)", fixed = TRUE)
  for (i in 5:6) expect_length(res[[i]]$lines, 0)
  expect_identical(res[[5]]$error, "Not compatible with requested type: [type=NULL; target=double].")
  expect_identical(res[[6]]$error,
                   "Not compatible with requested type: [type=character; target=double].")
})

test_that("the same seed gives the same binary fit and the generator's state advances", {
  for (model in c("gaussian", "t")) {
    set.seed(3)
    x <- probest0(b, model = model)
    after <- .Random.seed
    set.seed(3)
    s0 <- .Random.seed
    expect_identical(probest0(b, model = model), x)
    expect_identical(.Random.seed, after)
    expect_false(identical(after, s0))
  }
})
