# Argument conversions and the checks made before any sampling.

a <- fixture()

test_that("bad arguments raise R errors that say what is wrong", {
  single <- "Expecting a single value: [extent=0]."
  range <- " must be a finite number within the integer range"
  cases <- list(
    list(list(s2mean = numeric(0)), single),
    list(list(s2sd = integer(0)), single),
    list(list(model = "t", nu = logical(0)), single),
    list(list(n0 = numeric(0)), single),
    list(list(m = numeric(0)), single),
    list(list(n0 = NA), paste0("n0 (argument 16)", range)),
    list(list(n0 = Inf), paste0("n0 (argument 16)", range)),
    list(list(n0 = 3e9), paste0("n0 (argument 16)", range)),
    list(list(m = NaN), paste0("m (argument 17)", range)),
    list(list(m = -Inf), paste0("m (argument 17)", range)),
    list(list(m = -2^31), paste0("m (argument 17)", range)),
    list(list(n0 = -1), "n0 (argument 16) must not be negative, not -1"),
    list(list(m = 20), "m (argument 17) must exceed 20, the lag window of the numerical standard error, not 20"),
    list(list(m = 0), "m (argument 17) must exceed 20, the lag window of the numerical standard error, not 0"),
    list(list(lamstmean = c(1, 2, 3)),
         "lamstmean (argument 6) must have one element per prior block, 4 (1 + ncol(W)), not 3"),
    list(list(lamstsd = 1:5),
         "lamstsd (argument 7) must have one element per prior block, 4 (1 + ncol(W)), not 5"),
    list(list(cvec = numeric(0)),
         "cvec (argument 8) must have one element per prior block, 4 (1 + ncol(W)), not 0"),
    list(list(nknots = matrix(c(8L, 2000000L, 3L))),
         "nknots (argument 4) asks for 2000000 knots for covariate 2; at most 1000000 are allowed"),
    list(list(nknots = matrix(1:6, 3)),
         "Mat::init(): requested size is not compatible with column vector layout"),
    list(list(V0 = 1:60), "Not a matrix."),
    list(list(W = as.vector(a$W)), "Not a matrix."),
    list(list(W = as.data.frame(a$W)),
         "Not compatible with requested type: [type=list; target=double]."),
    list(list(y = letters), "Not compatible with requested type: [type=character; target=double]."),
    list(list(model = 1), "Expecting a single string value: [type=double; extent=1]."),
    list(list(model = c("t", "t")), "Expecting a single string value: [type=character; extent=2]."))
  expect_errors(est0error, a, cases)
})

test_that("what the checks let through stays accepted", {
  expect_identical(est0(a, m = 21L)$datintls$m, 21L)
  expect_identical(est0(a, n0 = 0)$datintls$n0, 0L)
  # only "t" reads nu, so anything goes there for the other models
  for (nu in list(NULL, "x", list(), sum)) {
    expect_s3_class(est0(a, nu = nu), "kelvorantis")
    expect_s3_class(est0(a, model = "dpm", nu = nu), "kelvorantis")
  }
  # NA knot counts and counts of at most 4 make the covariate enter linearly
  r <- est0(a, nknots = matrix(c(NA, 4L, 1000000L)))
  expect_identical(vapply(r$datls$Bf, ncol, 1L)[2:3], c(1L, 1L))
  expect_identical(dim(r$datgls$ghat), c(60L, 3L))
})

test_that("improper or undefined priors and t errors without a variance fail before sampling", {
  pos <- " must be finite and > 0, not "
  el <- " must be finite and > 0; element "
  tdf <- "nu (argument 12) must exceed 2 for the t model: the error variance tau2 nu / (nu - 2) exists only then; not "
  cases <- list(
    list(list(s2mean = 0), paste0("s2mean (argument 9)", pos, "0")),
    list(list(s2mean = -1), paste0("s2mean (argument 9)", pos, "-1")),
    list(list(model = "t", s2mean = NA), paste0("s2mean (argument 9)", pos, "NA")),
    list(list(model = "dpm", s2sd = Inf), paste0("s2sd (argument 10)", pos, "Inf")),
    list(list(s2sd = -1e-300), paste0("s2sd (argument 10)", pos, "-1e-300")),
    list(list(model = "dpm", kappa = 0), paste0("kappa (argument 13)", pos, "0")),
    list(list(model = "", kappa = -Inf), paste0("kappa (argument 13)", pos, "-Inf")),
    list(list(model = "dpm", alphamean = NaN), paste0("alphamean (argument 14)", pos, "NaN")),
    list(list(model = "dpm", alphamean = -2), paste0("alphamean (argument 14)", pos, "-2")),
    list(list(model = "dpm", alphasd = 0), paste0("alphasd (argument 15)", pos, "0")),
    list(list(model = "T", alphasd = Inf), paste0("alphasd (argument 15)", pos, "Inf")),
    list(list(lamstmean = c(1, 0, 3, 4)), paste0("lamstmean (argument 6)", el, "2 is 0")),
    list(list(model = "t", lamstsd = c(2, 1, 3, -Inf)),
         paste0("lamstsd (argument 7)", el, "4 is -Inf")),
    list(list(model = "dpm", lamstsd = c(2, NA, 3, 1)), paste0("lamstsd (argument 7)", el, "2 is NA")),
    list(list(cvec = c(NaN, 1, 1, 1)), paste0("cvec (argument 8)", el, "1 is NaN")),
    list(list(cvec = c(1, 1, 1, -4)), paste0("cvec (argument 8)", el, "4 is -4")),
    list(list(model = "t", nu = 2), paste0(tdf, "2")),
    list(list(model = "t", nu = 0.5), paste0(tdf, "0.5")),
    list(list(model = "t", nu = -3), paste0(tdf, "-3")),
    list(list(model = "t", nu = NaN), paste0(tdf, "NaN")))
  expect_errors(est0error, a, cases)

  # nothing is drawn: the generator's state is where it was
  set.seed(3)
  seed <- .Random.seed
  for (cs in cases) do.call(est0error, c(list(a), cs[[1]]))
  expect_identical(.Random.seed, seed)
  # nothing is printed, nu's refusal included
  res <- printed(list(list(s2mean = 0), list(model = "dpm", alphasd = 0),
                      list(cvec = c(1, 1, 1, 0)), list(model = "t", nu = 2)))
  for (i in 1:4) expect_length(res[[i]]$lines, 0)
  expect_identical(res[[4]]$error, paste0(tdf, "2"))
})

test_that("only the model that reads a prior argument checks it", {
  # the Dirichlet-process arguments belong to that model alone
  expect_s3_class(est0(a, kappa = 0, alphamean = NA, alphasd = -1), "kelvorantis")
  expect_s3_class(est0(a, model = "t", nu = 2.01, kappa = 0, alphamean = -Inf), "kelvorantis")
  expect_s3_class(est0(a, model = "dpm", s2sd = 1e-3, kappa = 1e-3, alphamean = 1e3),
                  "kelvorantis")
  b <- bfixture()
  expect_errors(probest0error, b, list(
    list(list(lamstmean = c(1, 2, 3, 0)),
         "lamstmean (argument 6) must be finite and > 0; element 4 is 0"),
    list(list(model = "t", lamstsd = c(Inf, 1, 1, 1)),
         "lamstsd (argument 7) must be finite and > 0; element 1 is Inf"),
    list(list(cvec = c(1, -1, 1, 1)), "cvec (argument 8) must be finite and > 0; element 2 is -1")))
  # the t link keeps its own degrees-of-freedom rule: 0 < nu <= 2 is a proper link
  expect_s3_class(probest0(b, model = "t", nu = 1), "kelvorantis")
})

test_that("bad data, shapes and too little data for the design fail before sampling", {
  n <- length(a$y)
  sub <- function(k) list(y = a$y[seq_len(k)], V0 = a$V0[seq_len(k), , drop = FALSE],
                          W = a$W[seq_len(k), , drop = FALSE])
  with1 <- function(x, i, v) { x[i] <- v; x }
  col <- function(j, v) { W <- a$W; W[, j] <- v; W }
  spline1 <- "W (argument 3) column 1 "
  collinear <- paste(
    "V0 (argument 2) must have linearly independent columns (none all zero): its rank is 2 for",
    "3 columns, counting singular values of its columns scaled to unit length below 2.58096e-08",
    "of the largest, where the linear block's prior precision V0'V0 / n cannot be factored")
  cases <- list(
    list(list(y = with1(a$y, 3, NA)), "y (argument 1) must be finite; element 3 is NA"),
    list(list(y = with1(a$y, 60, -Inf)), "y (argument 1) must be finite; element 60 is -Inf"),
    list(list(V0 = with1(a$V0, cbind(5, 2), NaN)),
         "V0 (argument 2) must be finite; row 5, column 2 is NaN"),
    list(list(W = with1(a$W, cbind(7, 1), NA)),
         "W (argument 3) must be finite; row 7, column 1 is NA"),
    list(list(pmean = with1(a$pmean, 3, Inf)), "pmean (argument 5) must be finite; element 3 is Inf"),
    list(list(V0 = a$V0[-1, ]), "V0 (argument 2) must have 60 rows, one per observation of y; it has 59"),
    list(list(W = a$W[1:50, ]), "W (argument 3) must have 60 rows, one per observation of y; it has 50"),
    list(list(V0 = matrix(0, n, 0)), "V0 (argument 2) must have at least one column: the linear block"),
    list(list(nknots = matrix(c(8L, 6L))),
         "nknots (argument 4) must have one knot count per column of W, 3, not 2"),
    list(list(pmean = rep(0, 6)), paste(
      "pmean (argument 5) must hold 7 prior means (one per column of V0, one per linear and two",
      "per spline column of W), not 6")),
    list(sub(0), "y (argument 1) has no observations"),
    list(sub(1), paste0(spline1, "is constant (", format(signif(a$W[1, 1], 6)), "): a spline needs a range; ",
                        "give it at most 4 knots to enter linearly, or drop it")),
    list(sub(3), paste0(spline1, "has 3 distinct values: its grid for 8 knots holds 2, and a ",
                        "spline needs 4; give it at most 4 knots to enter linearly")),
    list(list(W = col(1, rep((0:4) / 4, 12)), nknots = matrix(c(6L, 6L, 3L))), paste0(
      spline1, "has 5 distinct values: its grid for 6 knots holds 6, too many for them: a spline ",
      "on 6 knots has 5 coefficients, of which its values at these 5 determine only 4; change ",
      "its knot count, or give it at most 4 knots to enter linearly")),
    list(list(W = col(1, 3)), paste0(spline1, "is constant (3): a spline needs a range; give it ",
                                     "at most 4 knots to enter linearly, or drop it")),
    list(list(W = col(2, rep(c(-1e4, 1e4), 30))),
         paste0("W (argument 3) column 2 has 2 distinct values: its grid for 6 knots holds 3, ",
                "and a spline needs 4; give it at most 4 knots to enter linearly")),
    list(list(W = col(3, 0)), paste("W (argument 3) column 3 enters linearly (at most 4 knots)",
                                    "and is all zero: its prior precision z'z / n is singular")),
    list(list(V0 = cbind(1, a$V0[, 2], 3e5 * a$V0[, 2]), pmean = rep(0, 8)), paste(
      "V0 (argument 2) must have linearly independent columns (none all zero): its rank is 2",
      "for 3 columns")),
    list(list(y = a$y * 1e200), paste(
      "y (argument 1): its mean square y'y / n is Inf, above 1e150: the error variance's draws",
      "are of that order and their squares overflow; rescale y")),
    list(list(y = a$y * 1e80), paste(
      "y (argument 1): its mean square y'y / n is 2.80823e+160, above 1e150: the error",
      "variance's draws are of that order and their squares overflow; rescale y")),
    # a column that is another plus noise of 1e-8 or 1e-9: of full rank, but
    # V0'V0 / n cannot be factored
    list(list(V0 = cbind(a$V0, a$V0[, 2] + 1e-8 * sin(1:n)), pmean = rep(0, 8)), collinear),
    list(list(V0 = cbind(a$V0, a$V0[, 2] + 1e-9 * sin(1:n)), pmean = rep(0, 8)), collinear),
    list(list(V0 = cbind(1, 0), pmean = rep(0, 7)), paste(
      "V0 (argument 2) must have linearly independent columns (none all zero): its rank is 1",
      "for 2 columns")))
  # V0 = cbind(1, 0) recycles to n rows
  cases[[length(cases)]][[1]]$V0 <- cbind(rep(1, n), 0)
  expect_errors(est0error, a, cases)
  b <- bfixture()
  expect_errors(probest0error, b, list(
    list(list(y = with1(b$y, 2, NaN)), "y (argument 1) must hold 0 or 1 only; element 2 is NaN"),
    list(list(W = with1(b$W, cbind(4, 2), Inf)), "W (argument 3) must be finite; row 4, column 2 is Inf"),
    list(list(V0 = b$V0[1:10, ]), "V0 (argument 2) must have 60 rows, one per observation of y; it has 10"),
    list(list(W = col(1, 1)), paste0(spline1, "is constant (1): a spline needs a range; give it ",
                                     "at most 4 knots to enter linearly, or drop it"))))

  # nothing is drawn and nothing printed
  set.seed(3)
  seed <- .Random.seed
  for (cs in cases) do.call(est0error, c(list(a), cs[[1]]))
  expect_identical(.Random.seed, seed)
  res <- printed(list(list(y = with1(a$y, 3, NA)), list(W = a$W[1:50, ]), list(W = col(1, 3))))
  for (r in res) expect_length(r$lines, 0)
})

test_that("a response and prior mean offset by 1e8 fit as the plain data do", {
  # the start's conjugate scale cancels there; it is formed from the residual
  pm <- a$pmean
  pm[1] <- 1e8
  for (model in c("gaussian", "t")) {
    set.seed(4)
    r0 <- est0(a, model = model, m = 200L)
    set.seed(4)
    r1 <- est0(a, model = model, m = 200L, y = a$y + 1e8, pmean = pm)
    b0 <- r0$thetasummaryls$beta[, "postmean"]
    b1 <- r1$thetasummaryls$beta[, "postmean"]
    expect_equal(b1[1] - 1e8, b0[1], tolerance = 1e-6, info = model)
    expect_equal(b1[-1], b0[-1], tolerance = 1e-6, info = model)
    expect_equal(r1$logmargls$logmarg, r0$logmargls$logmarg, tolerance = 1e-6, info = model)
  }
  # the t link's degrees of freedom below 0.2 are refused before any draw
  b <- bfixture()
  set.seed(3)
  seed <- .Random.seed
  e <- probest0error(b, model = "t", nu = 1e-300)
  expect_identical(conditionMessage(e), paste(
    "nu (argument 10) = 1e-300 is below 0.2, where a t(nu) variate (a t error, a t link's",
    "latent value) passes the largest double with probability 1.7e-62 a draw, and 5.5e-6 at",
    "0.017, where t-link fits began to fail"))
  expect_identical(.Random.seed, seed)
})

test_that("priors whose implied parameters underflow or overflow fail before sampling", {
  lam <- "lamstmean (argument 6) and lamstsd (argument 7): element 1 gives the gamma prior shape "
  alpha <- "alphamean (argument 14) and alphasd (argument 15) give "
  under <- "; below 0.1 its draws underflow to 0, where the chain stays"
  cases <- list(
    list(list(lamstmean = c(1e-300, 2, 3, 4), lamstsd = c(1e300, 1, 3, 0.5)),
         paste0(lam, "mean^2 / sd^2 = 0 and rate mean / sd^2 = 0; both must be finite and > 0")),
    list(list(model = "dpm", lamstmean = c(1e-300, 2, 3, 4), lamstsd = c(1e300, 1, 3, 0.5)),
         paste0(lam, "mean^2 / sd^2 = 0 and rate mean / sd^2 = 0; both must be finite and > 0")),
    list(list(cvec = c(1e-300, 0.5, 2, 4)), paste(
      "cvec (argument 8): element 1 (1e-300) puts the prior mean or sd of lambda = lambda* / c at",
      "1e+300, outside [1e-150, 1e150] where the draws and their squares are represented;",
      "rescale lamstmean, lamstsd and cvec together")),
    list(list(model = "t", nu = 5, cvec = c(1, 0.5, 2, 1e300)), paste(
      "cvec (argument 8): element 4 (1e+300) puts the prior mean or sd of lambda = lambda* / c at",
      "4e-300, outside [1e-150, 1e150] where the draws and their squares are represented;",
      "rescale lamstmean, lamstsd and cvec together")),
    list(list(s2mean = 1e300, s2sd = 1e-300), paste(
      "s2mean (argument 9) and s2sd (argument 10) give the inverse-gamma prior nu = Inf and",
      "delta = Inf; both must be finite and > 0")),
    list(list(model = "dpm", alphamean = 0.01, alphasd = 10),
         paste0(alpha, "the concentration's gamma prior the shape mean^2 / sd^2 = 1e-06", under)),
    list(list(model = "dpm", alphamean = 0.1, alphasd = 100),
         paste0(alpha, "the concentration's gamma prior the shape mean^2 / sd^2 = 1e-06", under)),
    list(list(model = "dpm", alphamean = 1e-300, alphasd = 1e-300),
         paste0(alpha, "the gamma prior shape mean^2 / sd^2 = Inf and rate mean / sd^2 = Inf; ",
                "both must be finite and > 0")),
    list(list(model = "dpm", alphamean = 1e300, alphasd = 1e300),
         paste0(alpha, "the gamma prior shape mean^2 / sd^2 = 0 and rate mean / sd^2 = 0; ",
                "both must be finite and > 0")))
  expect_errors(est0error, a, cases)
  set.seed(3)
  seed <- .Random.seed
  for (cs in cases) do.call(est0error, c(list(a), cs[[1]]))
  expect_identical(.Random.seed, seed)
  # a concentration prior of shape 0.16 still samples, with finite terms
  r <- est0(a, model = "dpm", alphamean = 0.2, alphasd = 0.5)
  expect_true(all(is.finite(unlist(r$logmargls[-c(1, 4, 8)]))))
})

test_that("run lengths too large to store are refused before anything is allocated", {
  e <- est0error(a, m = 2^31 - 1)
  expect_match(conditionMessage(e), paste0(
    "^m \\(argument 17\\) = 2147483647 kept sweeps: the draws of [0-9]+ parameters would hold ",
    "more elements than the matrix library can index \\(4294967295\\); the draws and their ",
    "summaries need [0-9.e+]+ GiB$"))
  e <- est0error(a, m = 1e8)
  expect_match(conditionMessage(e), paste0(
    "^m \\(argument 17\\) = 100000000 kept sweeps of 60 observations: the fit needs ",
    "[0-9.]+ GiB beside its data and design, more than the [0-9.e+]+ GiB of this machine's ",
    "memory$"))
  e <- probest0error(bfixture(), m = 2^31 - 1)
  expect_match(conditionMessage(e), "^m \\(argument 12\\) = 2147483647 kept sweeps: ")
})

# Runs the lines of R code in a child under ulimit -v kb, with the helpers
# sourced; returns the child's output lines.
underlimit <- function(kb, code) {
  skip_on_os("windows")
  # AddressSanitizer reserves terabytes of address space for its shadow
  # memory: no child of an instrumented R starts under such a limit
  skip_if(nzchar(Sys.getenv("ASAN_OPTIONS")),
          "an address-space limit cannot hold AddressSanitizer's shadow memory")
  f <- tempfile(fileext = ".R")
  writeLines(c(sprintf("source(%s)", deparse(normalizePath(helper_file()))),
               code), f)
  cmd <- sprintf("ulimit -v %d && R_LIBS=%s %s %s", kb,
                 shQuote(paste(.libPaths(), collapse = ":")),
                 shQuote(file.path(R.home("bin"), "Rscript")), shQuote(f))
  suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = TRUE, stderr = TRUE))
}

# The refusals printed as "@@ message" by a child of underlimit, whose code
# closes with "@@seed" (whether the seed is s), "@@run" and one fit: the seed
# is untouched, nothing was printed before "@@run" and the fit printed its
# banner.
refusals <- function(out) {
  expect_identical(grep("@@seed", out, value = TRUE), "@@seed TRUE ")
  first <- grep("^@@run", out)
  expect_length(grep("fitting", out[seq_len(first - 1)]), 0)
  expect_length(grep("fitting", out[-seq_len(first)]), 1)
  sub("^@@ ", "", grep("^@@ ", out, value = TRUE))
}

# Each refusal reads heads[i] followed by "kept sweeps of n observations: the
# fit needs X GiB beside its data and design, more than the Y GiB left of
# this process's address-space limit (limit)", with X > Y; returns the pairs.
expect_figures <- function(refused, heads, n, limit) {
  expect_length(refused, length(heads))
  need <- paste0("kept sweeps of ", n, " observations: the fit needs ([0-9.]+) GiB beside its ",
                 "data and design, more than the ([0-9.]+) GiB left of this process's ",
                 "address-space limit \\(", limit, " GiB\\) $")
  for (i in seq_along(heads)) expect_match(refused[i], paste0(heads[i], need))
  figures <- lapply(regmatches(refused, regexec(need, refused)), function(x) as.numeric(x[2:3]))
  for (x in figures) expect_gt(x[1], x[2])
  figures
}

test_that("a run the address-space limit cannot hold is refused before the banner, with the figures", {
  # a child under ulimit -v of about 1.4 GiB: 2e6 kept sweeps need over 3 GiB
  out <- underlimit(1500000, c(
    "a <- fixture(); b <- bfixture(); set.seed(1); s <- .Random.seed",
    "cat('@@', conditionMessage(est0error(a, m = 2000000L)), '\\n')",
    "cat('@@', conditionMessage(est0error(a, model = 'dpm', m = 2000000L)), '\\n')",
    "cat('@@', conditionMessage(probest0error(b, m = 2000000L)), '\\n')",
    "cat('@@seed', identical(.Random.seed, s), '\\n')",
    "cat('@@run\\n')", "cat('@@small', class(est0(a)), '\\n')"))
  # nothing was drawn or printed before the refusals; a short run still fits
  head <- "^m \\(argument 17\\) = 2000000 "
  figures <- expect_figures(refusals(out), c(head, head, "^m \\(argument 12\\) = 2000000 "), 60,
                            "1\\.43")
  expect_lt(figures[[3]][1], figures[[1]][1])  # no error-variance row in the binary fit
  expect_gt(figures[[2]][1], figures[[1]][1])  # the dpm's copy of the coefficient draws
  expect_identical(grep("^@@small", out, value = TRUE), "@@small kelvorantis ")
})

test_that("a fit whose observations the address-space limit cannot hold is refused before the banner", {
  # 1e6 observations, 100 kept sweeps, under ulimit -v of about 0.95 GiB,
  # which leaves about 0.15 GiB beside both fixtures' data and the design:
  # the dpm, the Gaussian and the t-link fits need 0.44 to 0.75 GiB more
  # (each failed with std::bad_alloc after its banner before); a Gaussian
  # fit of 3e5 observations still fits
  out <- underlimit(1000000, c(
    "a <- fixture(1000000); a$n0 <- 10L; a$m <- 100L",
    "b <- bfixture(1000000); b$n0 <- 10L; b$m <- 100L; set.seed(1); s <- .Random.seed",
    "cat('@@', conditionMessage(est0error(a, model = 'dpm')), '\\n')",
    "cat('@@', conditionMessage(est0error(a)), '\\n')",
    "cat('@@', conditionMessage(probest0error(b, model = 't')), '\\n')",
    "cat('@@seed', identical(.Random.seed, s), '\\n')",
    "rm(a, b); invisible(gc()); a <- fixture(300000); a$n0 <- 10L; a$m <- 100L",
    "cat('@@run\\n')", "cat('@@fit', class(est0(a)), '\\n')"))
  head <- "^m \\(argument 17\\) = 100 "
  figures <- expect_figures(refusals(out), c(head, head, "^m \\(argument 12\\) = 100 "),
                            "1000000", "0\\.954")
  expect_gt(figures[[1]][1], figures[[2]][1])  # the dpm's working arrays
  expect_gt(figures[[3]][1], figures[[2]][1])  # the t link's reweighted design
  expect_identical(grep("^@@fit", out, value = TRUE), "@@fit kelvorantis ")
})

test_that("a smoothness prior that cannot be factored names its covariate and says to rescale", {
  W <- a$W
  W[, 1] <- 50 + 100 * W[, 1]
  for (k in c(15L, 20L)) {
    e <- est0error(a, W = W, nknots = matrix(c(k, 6L, 3L)))
    expect_match(conditionMessage(e), paste0(
      "^column 1 of W \\(a smooth covariate\\): the Cholesky factor of its smoothness prior's ",
      "precision failed \\([0-9]+ knots from 50\\.[0-9]+ to 14[0-9.]+, range 9[0-9.]+, ",
      "smallest spacing [0-9.]+\\); ",
      "rescale the covariate, for example to unit range, or change its knot count$"))
  }
  # on unit range the same knot counts build and sample
  W[, 1] <- (W[, 1] - min(W[, 1])) / diff(range(W[, 1]))
  expect_s3_class(est0(a, W = W, nknots = matrix(c(20L, 6L, 3L))), "kelvorantis")
})

test_that("covariates with ties fit at every knot count or are refused for too few values", {
  # one smooth covariate x, short runs, through the continuous or the binary routine
  fit <- function(x, k, binary = FALSE) {
    args <- list(W = cbind(x), nknots = matrix(k), pmean = rep(0, 4), lamstmean = c(1, 1),
                 lamstsd = c(1, 1), cvec = c(1, 1), n0 = 2L, m = 21L)
    n <- length(x)
    tryCatch(if (binary) do.call(probest0, c(list(bfixture(n)), args))
             else do.call(est0, c(list(fixture(n)), args)),
             error = function(e) conditionMessage(e))
  }
  refused <- paste0("^W \\(argument 3\\) column 1 has [0-9]+ distinct values: its grid for ",
                    "[0-9]+ knots holds [0-9]+, (and a spline needs 4|too many for them: a ",
                    "spline on [0-9]+ knots has [0-9]+ coefficients, of which its values at ",
                    "these [0-9]+ determine only [0-9]+; change its knot count), or give it at ",
                    "most 4 knots to enter linearly$")
  # the knot counts that fail, each refused for too few values; every other
  # one fits, on knots from min x to max x that no rounding error separates
  refusals <- function(x, binary = FALSE) {
    bad <- integer(0)
    for (k in 5:30) {
      info <- sprintf("%d knots, %s", k, if (binary) "binary" else "continuous")
      r <- fit(x, k, binary)
      if (is.character(r)) {
        expect_match(r, refused, info = info)
        bad <- c(bad, k)
        next
      }
      expect_s3_class(r, "kelvorantis")
      t <- r$datls$Kf[[1]]
      expect_identical(range(t), as.numeric(range(x)), info = info)
      expect_gt(min(diff(t)), 4 * k * .Machine$double.eps * max(abs(x)))
    }
    bad
  }
  n <- 120
  set.seed(10)
  covariates <- list(
    "5 levels" = sample((0:4) / 4, n, TRUE),
    "1 digit" = round(runif(n), 1),
    "2 digits" = round(runif(n), 2),
    "whole numbers on unit range" = sample(0:20, n, TRUE) / 20,
    "whole numbers" = sample(0:20, n, TRUE),
    "whole numbers from 1990" = sample(1990:2010, n, TRUE))
  for (nm in names(covariates)) {
    for (binary in c(FALSE, TRUE)) {
      bad <- refusals(covariates[[nm]], binary)
      expect_lt(length(bad), 13, label = nm)
    }
  }
  # the grid used to end a rounding error from its last knot: 12 levels were
  # refused at 7, 8, 11 and 23 knots, 1 digit (seed 7) at 7, 8, 11, 13, 16,
  # 25 and 26; what is refused now holds more knots than its values carry
  x <- rep(seq(0, 1, length = 12), 10)
  expect_identical(refusals(x), 23L)
  expect_identical(refusals(x, TRUE), 23L)
  set.seed(7)
  x <- round(runif(200), 1)
  expect_identical(refusals(x), c(12L, 13L, 16L, 17L, 21L, 25L, 26L))
})

test_that("inefficiency factors do not depend on the units of a covariate", {
  # beta_2's draws of the fit on 1e8 x are those on x times 1e-8
  set.seed(2)
  r0 <- est0(a)
  set.seed(2)
  r1 <- est0(a, V0 = cbind(1, 1e8 * a$V0[, 2]))
  i0 <- r0$thetasummaryls$beta[, "ineff"]
  i1 <- r1$thetasummaryls$beta[, "ineff"]
  expect_true(r1$thetasummaryls$beta[2, "postsd"] < 1e-8)
  expect_true(all(is.finite(i1)))
  expect_equal(i1, i0, tolerance = 1e-6)
})

test_that("covariates whose values nearly coincide are refused alike, or fit alike, in every row order", {
  # one smooth covariate w beside [1, x], the same (w, x, y) in six row orders
  run <- function(w, k, binary, order) {
    n <- length(w)
    set.seed(11)
    x <- rnorm(n)
    y <- 1 - 0.5 * x + sin(2 * pi * w) + rnorm(n, sd = 0.3)
    if (binary) y <- as.numeric(y > mean(y))
    set.seed(100 + order)
    p <- if (order == 1) seq_len(n) else sample(n)
    args <- list(y = y[p], V0 = cbind(1, x[p]), W = cbind(w[p]), nknots = matrix(k),
                 pmean = rep(0, 4), lamstmean = c(1, 1), lamstsd = c(2, 2), cvec = c(1, 1),
                 n0 = 20L, m = 200L)
    set.seed(1)
    tryCatch(if (binary) do.call(probest0, c(list(bfixture(n)), args))
             else do.call(est0, c(list(fixture(n)), modifyList(args, list(s2mean = 1, s2sd = 10)))),
             error = function(e) conditionMessage(e))
  }
  near <- function(d) rep(c(0, .3, .3 + d, .6, .7, 1), c(11, 19, 11, 15, 13, 11))
  endtie <- function(d) rep(c(seq(0, 0.81, length = 60), 0.95, 1 - d, 1), length.out = 70)
  toomany <- function(values, knots, rank)
    sprintf(paste("W (argument 3) column 1 has %d distinct values: its grid for %d knots holds",
                  "%d, too many for them: a spline on %d knots has %d coefficients, of which its",
                  "values at these %d determine only %d; change its knot count, or give it at",
                  "most 4 knots to enter linearly"), values, knots[1], knots[2], knots[2],
            knots[2] - 1L, values, rank)
  refused <- list(
    list(near(1e-9), 16L, toomany(6L, c(16L, 7L), 5L)),
    list(near(3e-5), 16L, toomany(6L, c(16L, 7L), 5L)),
    list(endtie(1e-9), 11L, toomany(63L, c(11L, 11L), 9L)))
  for (cs in refused) for (binary in c(FALSE, TRUE)) for (order in 1:6)
    expect_identical(run(cs[[1]], cs[[2]], binary, order), cs[[3]],
                     info = sprintf("%s, order %d", deparse(cs[[3]]), order))
  # what the values determine fits in every order: the Gaussian fit of one
  # seed alike to rounding, the probit fit (whose latent draws follow the
  # rows) in every order
  for (cs in list(list(near(1e-2), 16L), list(endtie(1e-2), 11L))) {
    r <- lapply(1:6, function(order) run(cs[[1]], cs[[2]], FALSE, order))
    for (o in 2:6) {
      expect_identical(r[[o]]$datls$Kf, r[[1]]$datls$Kf)
      expect_equal(r[[o]]$logmargls, r[[1]]$logmargls, tolerance = 1e-8)
      expect_equal(r[[o]]$thetasummaryls$beta[, 1:5], r[[1]]$thetasummaryls$beta[, 1:5],
                   tolerance = 1e-8)
    }
    for (order in 1:6) expect_s3_class(run(cs[[1]], cs[[2]], TRUE, order), "kelvorantis")
  }
})

test_that("magnitudes the doubles cannot hold are refused before the banner, in the routine's words", {
  b <- bfixture()
  re <- function(s) gsub("([][{}()+*^$|\\\\?.])", "\\\\\\1", s)
  num <- "[0-9.e+-]+"
  column <- function(arg, j, ms) paste0(
    "^", re(paste0(arg, " column ", j, ": its mean square x'x / n is ")), ms,
    re(paste0(", outside [1e-150, 1e150], where the prior precisions formed from its values ",
              "(x'x / n scaled by lambda for a linear term), their inverses and the squares of ",
              "its coefficients' draws are represented; rescale it")), "$")
  means <- function(elements, block, ms) paste0(
    "^", re(paste0("pmean (argument 5) ", elements, ", the prior means of ", block,
                   ", put its fitted values at the prior mean at a mean square of ")), ms,
    re(paste0(", above 1e150: the coefficients' draws lie between the prior mean and the fit ",
              "to the data, and the residuals, the variance's draws and their squares grow ",
              "with them; rescale pmean")), "$")
  v0 <- function(s) cbind(1, s * a$V0[, 2])
  pm <- function(i, v) replace(a$pmean, i, v)
  scaledW <- function(j, s) { W <- a$W; W[, j] <- s * W[, j]; W }
  # data and coefficient priors: the same refusal from all five models
  data <- list(
    list(list(V0 = v0(1e155)), column("V0 (argument 2)", 2, "Inf")),
    list(list(V0 = v0(1e160)), column("V0 (argument 2)", 2, "Inf")),
    list(list(V0 = v0(1e-160)), column("V0 (argument 2)", 2, "[0-9.]+e-32[0-9]")),
    list(list(W = scaledW(3, 1e160)), column("W (argument 3)", 3, "Inf")),
    list(list(W = scaledW(1, 1e-160)), column("W (argument 3)", 1, "[0-9.]+e-32[0-9]")),
    list(list(pmean = pm(1, 1e150)), means("elements 1 to 2", "the linear block (V0)", "1e\\+300")),
    list(list(pmean = pm(1, 1e300)), means("elements 1 to 2", "the linear block (V0)", "Inf")),
    list(list(pmean = pm(3, 1e100)), means("elements 3 to 4", "W column 1's spline", num)),
    list(list(pmean = pm(7, 1e80)), means("element 7", "W column 3 entering linearly", num)))
  s2 <- paste0(" is outside [1e-150, 1e150], where the variance's draws, of its order, and ",
               "their squares are represented; rescale the data and the variance's prior together")
  tdf <- "nu (argument 12) must exceed 2 for the t model: the error variance tau2 nu / (nu - 2) exists only then; not "
  gaussian <- "; fit model \"gaussian\""
  continuous <- list(
    list(list(s2mean = 1e-300, s2sd = 1e-300), paste0("^", re(paste0("s2mean (argument 9) = 1e-300", s2)), "$")),
    list(list(s2mean = 1e300, s2sd = 1e300), paste0("^", re(paste0("s2mean (argument 9) = 1e+300", s2)), "$")),
    list(list(y = a$y * 1e-150, s2mean = 0.5e-300, s2sd = 1e-300),
         paste0("^", re(paste0("s2mean (argument 9) = 5e-301", s2)), "$")),
    list(list(y = a$y * 1e-75, s2mean = 1e-150, s2sd = 1e-170), paste0("^", re(paste0(
      "s2mean (argument 9) and s2sd (argument 10) give the inverse-gamma prior the shape ",
      "mean^2 / sd^2 + 2 with mean^2 / sd^2 = Inf: sd^2 underflows to 0; give a larger sd")),
      "$")))
  student <- list(
    list(list(nu = 2), paste0("^", re(paste0(tdf, "2")), "$")),
    list(list(nu = NaN), paste0("^", re(paste0(tdf, "NaN")), "$")),
    list(list(nu = -Inf), paste0("^", re(paste0(tdf, "-Inf")), "$")),
    list(list(nu = Inf), paste0("^", re(paste0(
      "nu (argument 12) is Inf: a t with infinite degrees of freedom is the Gaussian model",
      gaussian)), "$")),
    list(list(nu = 2 + 1e-7, y = a$y * 1e74, s2mean = 1e148, s2sd = 1e148), paste0("^", re(
      "nu (argument 12), 1e-07 above 2, puts the t errors' variance tau2 nu / (nu - 2) at the "),
      "order of ", num, re(paste0(" (the larger of y'y / n and s2mean, times nu / (nu - 2)), ",
      "above 1e150, where its draws' squares overflow; rescale y and the variance's prior, or ",
      "give nu further from 2")), "$")))
  kappa <- paste0(" is outside [1e-100, 1e100], where the cluster means' variances kappa s2, ",
                  "their posterior precisions n_c + 1 / kappa and the products kappa se^2 of the ",
                  "clusters' residual sums are represented; give kappa within it")
  dpm <- list(
    list(list(kappa = 1e300), paste0("^", re(paste0("kappa (argument 13) = 1e+300", kappa)), "$")),
    list(list(kappa = 1e-101), paste0("^", re(paste0("kappa (argument 13) = 1e-101", kappa)), "$")))
  link <- list(
    list(list(nu = 0.1), paste0("^", re(paste0(
      "nu (argument 10) = 0.1 is below 0.2, where a t(nu) variate (a t error, a t link's ",
      "latent value) passes the largest double with probability 1.7e-62 a draw, and 5.5e-6 at ",
      "0.017, where t-link fits began to fail")), "$")),
    list(list(nu = Inf), paste0("^", re(paste0(
      "nu (argument 10) is Inf: a t link with infinite degrees of freedom is the probit link",
      gaussian)), "$")),
    list(list(nu = -Inf), paste0("^", re("nu (argument 10) must be finite and > 0, not -Inf"), "$")),
    list(list(nu = -1), paste0("^", re("nu (argument 10) must be finite and > 0, not -1"), "$")),
    list(list(nu = NaN), paste0("^", re("nu (argument 10) must be finite and > 0, not NaN"), "$")))
  under <- function(model, cases) lapply(cases, function(cs) list(c(cs[[1]], model = model), cs[[2]]))
  est <- c(under("gaussian", c(data, continuous)), under("t", c(data, continuous, student)),
           under("dpm", c(data, continuous, dpm)))
  prob <- c(under("gaussian", data), under("t", c(data, link)))

  for (run in list(list(est0error, a, est, "fixture()", "est0error"),
                   list(probest0error, b, prob, "bfixture()", "probest0error"))) {
    cases <- run[[3]]
    # the binary fixture's pmean, lamst* and W are the continuous one's
    set.seed(3)
    seed <- .Random.seed
    for (cs in cases) {
      e <- do.call(run[[1]], c(list(run[[2]]), cs[[1]]))
      expect_s3_class(e, "error")
      expect_match(conditionMessage(e), cs[[2]], info = deparse(cs[[1]]))
    }
    # nothing drawn
    expect_identical(.Random.seed, seed)
    # nothing printed: no banner before any refusal
    res <- printed(lapply(cases, `[[`, 1), fix = run[[4]], run = run[[5]])
    for (i in seq_along(cases)) {
      expect_length(res[[i]]$lines, 0)
      expect_match(res[[i]]$error, cases[[i]][[2]])
    }
  }
})

test_that("fits at the edges of the magnitude bounds still sample, with finite terms", {
  b <- bfixture()
  x <- a$V0[, 2]
  finite <- function(r) {
    expect_kelvorantis(r)
    l <- unlist(r$logmargls)
    expect_true(all(is.finite(l[!is.na(l)])))
  }
  # a column of mean square 1e149 or 1e-149, a prior mean whose fitted values
  # have mean square 1e148, a variance prior of mean 1e-150, priors of shape
  # near 1e10
  edges <- list(
    list(V0 = cbind(1, x * sqrt(1e149 / mean(x^2)))),
    list(V0 = cbind(1, x * sqrt(1e-149 / mean(x^2)))),
    list(pmean = replace(a$pmean, 1, 1e74)),
    list(s2mean = 1e-150, s2sd = 1e-150),
    list(s2mean = 0.5, s2sd = 0.5e-5 * 1.0001),
    list(lamstsd = a$lamstmean * 1.0001e-5))
  for (model in c("gaussian", "t", "dpm"))
    for (e in edges) finite(do.call(est0, c(list(a), modifyList(e, list(model = model)))))
  # the t errors' variance at nu = 5 is 5 / 3 of the squared scale's
  for (model in c("gaussian", "dpm")) finite(est0(a, model = model, s2mean = 1e150, s2sd = 1e150,
                                                 y = a$y * 1e74))
  finite(est0(a, model = "t", s2mean = 6e149, s2sd = 6e149, y = a$y * 1e74))
  for (nu in c(2.0001, 1e6)) finite(est0(a, model = "t", nu = nu))
  for (kappa in c(1e-100, 1e100)) finite(est0(a, model = "dpm", kappa = kappa))
  finite(est0(a, model = "dpm", alphamean = 1, alphasd = 1.0001e-5))
  # (a prior mean of fitted values near 1e74 is no edge for a binary
  # response, whose latent utilities have unit variance)
  for (e in edges[1:2]) for (model in c("gaussian", "t"))
    finite(do.call(probest0, c(list(b), modifyList(e, list(model = model)))))
  for (nu in c(0.2, 1e300)) finite(probest0(b, model = "t", nu = nu))
})
