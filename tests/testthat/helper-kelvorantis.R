# Fixtures and runners shared by the tests of the continuous routine. Child
# R processes source this file too.

suppressPackageStartupMessages(library(kelvorantis))

# Additive data: two spline covariates and one that enters linearly (at most
# 4 knots), an intercept and one linear covariate. J = 4 prior blocks.
fixture <- function(n = 60, seed = 11) {
  set.seed(seed)
  W <- cbind(runif(n), runif(n), runif(n))
  V0 <- cbind(1, rnorm(n))
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + 0.3 * W[, 3] +
              rnorm(n, sd = 0.3))
  list(y = y, V0 = V0, W = W, nknots = matrix(c(8L, 6L, 3L), ncol = 1),
       pmean = rep(0, 2 + 2 + 2 + 1), lamstmean = c(1, 2, 3, 4),
       lamstsd = c(2, 1, 3, 0.5), cvec = c(1, 0.5, 2, 4), s2mean = 0.5, s2sd = 1,
       model = "gaussian", nu = 5, kappa = 1, alphamean = 1, alphasd = 1, n0 = 5L, m = 30L)
}

# The routine on the argument list a, with the elements of ... replaced.
est0 <- function(a, ...) {
  a <- modifyList(a, list(...), keep.null = TRUE)
  do.call(".Call", c(list("_kelvorantis_kelvorantisest0"), unname(a),
                     list(PACKAGE = "kelvorantis")))
}

est0error <- function(a, ...) {
  tryCatch({ est0(a, ...); NULL }, error = function(e) e)
}

# Starts R code in a child Rscript with this file sourced (so the package
# attached), its standard output going to the file out; with wait, returns
# the exit status when the child has finished.
rscript <- function(code, out, err = FALSE, wait = TRUE, timeout = 0) {
  f <- tempfile(fileext = ".R")
  writeLines(c(sprintf("source(%s)", deparse(normalizePath(helper_file()))), code), f)
  system2(file.path(R.home("bin"), "Rscript"), shQuote(f), stdout = out, stderr = err,
          wait = wait, timeout = timeout,
          env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = ":"))))
}

# Runs R code in a child; returns its exit status and the lines of its
# standard output and standard error.
rchild <- function(code, timeout = 300) {
  out <- tempfile()
  err <- tempfile()
  status <- rscript(code, out, err, timeout = timeout)
  list(status = status, out = readLines(out), err = readLines(err))
}

helper_file <- function() {
  if (file.exists("helper-kelvorantis.R")) "helper-kelvorantis.R"
  else file.path("tests", "testthat", "helper-kelvorantis.R")
}
