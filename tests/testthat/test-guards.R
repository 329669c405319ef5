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
  # nothing is printed, but the t banner before nu is read
  res <- printed(list(list(s2mean = 0), list(model = "dpm", alphasd = 0),
                      list(cvec = c(1, 1, 1, 0)), list(model = "t", nu = 2)))
  for (i in 1:3) expect_length(res[[i]]$lines, 0)
  expect_identical(res[[4]]$lines, " fitting student-tmodel ...")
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
