# Fixtures and runners shared by the tests of the continuous and the binary
# routine. Child R processes source this file too.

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

# The binary routine's arguments on the same covariates: y = 1 when the
# continuous fixture's response exceeds its mean.
bfixture <- function(n = 60, seed = 11) {
  a <- fixture(n, seed)
  list(y = as.numeric(a$y > mean(a$y)), V0 = a$V0, W = a$W, nknots = a$nknots,
       pmean = a$pmean, lamstmean = a$lamstmean, lamstsd = a$lamstsd, cvec = a$cvec,
       model = "gaussian", nu = 5, n0 = 5L, m = 30L)
}

probest0 <- function(a, ...) {
  a <- modifyList(a, list(...), keep.null = TRUE)
  do.call(".Call", c(list("_kelvorantis_kelvorantisprobest0"), unname(a),
                     list(PACKAGE = "kelvorantis")))
}

probest0error <- function(a, ...) {
  tryCatch({ probest0(a, ...); NULL }, error = function(e) e)
}

# The class, the eight top-level names and "estimationmethod" of a result.
expect_kelvorantis <- function(r) {
  expect_s3_class(r, "kelvorantis")
  expect_identical(names(r), c("estimationmethod", "datls", "datintls", "datgls",
                               "thetasummaryls", "thetamls", "priormsdls", "logmargls"))
  expect_identical(r$estimationmethod,
                   c(" TARV-MARLOWICK (2014) APPROACH ", " O-U REGULARIZATION PRIOR ",
                     " SAMPLE SIZE = "))
}

# Every case (argument replacements, message) makes the error-catching
# runner `run` on the arguments a raise an R error with exactly that message.
expect_errors <- function(run, a, cases) {
  for (cs in cases) {
    e <- do.call(run, c(list(a), cs[[1]]))
    expect_s3_class(e, "error")
    expect_identical(conditionMessage(e), cs[[2]], info = deparse(cs[[1]]))
  }
}

# A result agrees with its draws and with the arguments a: the summary tables
# recomputed from the mcmc objects, the function estimates from the beta
# draws and the block designs, and the prior tables of lambda and beta.
expect_consistent_fit <- function(r, a) {
  tm <- r$thetamls
  for (nm in names(tm))
    expect_equal(unname(r$thetasummaryls[[nm]]), unname(summary_table(tm[[nm]])),
                 tolerance = 1e-12)

  D <- unclass(tm$beta)
  bs <- vapply(r$datls$Bf, ncol, 1L)
  last <- cumsum(bs)
  for (j in seq_along(bs)[-1]) {
    G <- r$datls$Bf[[j]] %*% t(D[, (last[j] - bs[j] + 1):last[j], drop = FALSE])
    expect_equal(r$datgls$ghat[, j - 1], rowMeans(G), tolerance = 1e-12)
    expect_equal(r$datgls$gsd[, j - 1], sqrt(pmax(rowMeans(G^2) - rowMeans(G)^2, 0)),
                 tolerance = 1e-8)
  }

  p <- r$priormsdls
  lammean <- a$lamstmean / a$cvec
  expect_equal(unname(p$lam), unname(cbind(lammean, a$lamstsd / a$cvec)), tolerance = 1e-14)
  expect_identical(unname(p$beta[, 1]), drop(p$beta0r_))
  expect_equal(unname(p$beta[, 2]), sqrt(diag(p$A0_) / rep(lammean, bs)), tolerance = 1e-14)
  expect_equal(p$A0inv_ %*% p$A0_, diag(ncol(p$A0_)), tolerance = 1e-8)
}

# The posterior summary table of an mcmc object, computed in R.
summary_table <- function(D) {
  D <- unclass(D)
  attr(D, "mcpar") <- NULL
  cbind(colMeans(D), apply(D, 2, sd),
        t(apply(D, 2, quantile, probs = c(0.5, 0.025, 0.975), names = FALSE)),
        nrow(D) / coda::effectiveSize(D))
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

# Runs each case of `cases` (argument replacements of the fixture made by the
# R code `fix`) through the error-catching runner `run` in one child; returns,
# per case, the lines printed by the call and the error message, if any.
printed <- function(cases, fix = "fixture()", run = "est0error") {
  code <- c(paste("a <-", fix),
            sprintf("cases <- %s", paste(deparse(cases), collapse = "\n")),
            "for (cs in cases) {",
            "  cat('@@case\\n')",
            sprintf("  e <- do.call(%s, c(list(a), cs))", run),
            "  cat('@@error', if (is.null(e)) '' else conditionMessage(e), '\\n')",
            "}")
  r <- rchild(code)
  stopifnot(r$status == 0)
  starts <- which(r$out == "@@case")
  lapply(seq_along(starts), function(i) {
    lines <- r$out[(starts[i] + 1):length(r$out)]
    end <- grep("^@@error", lines)[1]
    list(lines = lines[seq_len(end - 1)], error = trimws(sub("^@@error", "", lines[end])))
  })
}
