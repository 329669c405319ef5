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
