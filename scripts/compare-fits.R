# The fits of scripts/compare-fits.
#   Rscript compare-fits.R run SRC OUT.rds   (R_LIBS: the library of that tree)
#     runs every fit (registered routines and exported samplers, each after
#     its own set.seed) and saves them; "@@fit <name>" lines on standard
#     output mark where each fit's progress text begins.
#   Rscript compare-fits.R compare OLD.rds NEW.rds OLD.log NEW.log
#     one line per fit: bitwise equal, or the largest relative difference
#     and where it lies; then whether the printed text agrees fit by fit.
#   Rscript compare-fits.R list    the names of the fits.

args <- commandArgs(TRUE)
here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                       value = TRUE))))

# The data: covariates on a unit range and on large ranges, an intercept and
# one linear covariate; a 0/1 response and counts on the same design.
fixture <- function(n = 300) {
  set.seed(20261227)
  W <- cbind(runif(n), runif(n, 2, 20), runif(n, -3e3, 5e3))  # the third enters linearly
  V0 <- cbind(1, rnorm(n, 40, 15))
  f <- sin(2 * pi * W[, 1]) + ((W[, 2] - 11) / 9)^2 - W[, 3] / 4e3
  y <- drop(V0 %*% c(1, 0.02) + f + rnorm(n, sd = 0.4))
  X <- cbind(1, V0[, 2], W)
  yb <- as.numeric(y > median(y))
  eta <- 0.3 + 0.4 * scale(V0[, 2])[, 1] + 0.3 * W[, 1]
  list(y = y, yb = yb, counts = rpois(n, exp(eta)), V0 = V0, W = W, X = X,
       Xp = cbind(1, scale(V0[, 2])[, 1], W[, 1]),
       Wunit = cbind(W[, 1], (W[, 2] - 2) / 18, runif(n)))
}

# Registered routines: the continuous routine's three models on unit-range
# and on large-range covariates, its linear-only fit, and the binary
# routine's two models.
routinefits <- function(d) {
  n <- length(d$y)
  est0 <- function(W, knots, model, linear = FALSE) {
    if (linear) { W <- matrix(0, n, 0); knots <- matrix(0L, 0, 1) }
    J <- 1 + ncol(W)
    p <- ncol(d$V0) + sum(ifelse(knots > 4, 2, 1))
    .Call("_kelvorantis_kelvorantisest0", d$y, d$V0, W, knots, rep(0, p), seq_len(J),
          rep(2, J), rep(1, J), 0.5, 1, model, 5, 1, 1, 1, 100L, 300L, PACKAGE = "kelvorantis")
  }
  probest0 <- function(model) {
    k <- matrix(c(8L, 10L, 3L))
    .Call("_kelvorantis_kelvorantisprobest0", d$yb, d$V0, d$Wunit, k, rep(0, 2 + 2 + 2 + 1),
          1:4, rep(2, 4), rep(1, 4), model, 5, 100L, 300L, PACKAGE = "kelvorantis")
  }
  unitk <- matrix(c(8L, 10L, 3L))
  list(
    est0_gaussian = function() est0(d$Wunit, unitk, "gaussian"),
    est0_t = function() est0(d$Wunit, unitk, "t"),
    est0_dpm = function() est0(d$Wunit, unitk, "dpm"),
    est0_gaussian_wide = function() est0(d$W, unitk, "gaussian"),
    est0_t_wide = function() est0(d$W, unitk, "t"),
    est0_dpm_wide = function() est0(d$W, unitk, "dpm"),
    est0_linear_only = function() est0(NULL, NULL, "gaussian", linear = TRUE),
    probest0_probit = function() probest0("gaussian"),
    probest0_tlink = function() probest0("t"))
}

paramnames <- c("gaussreg_", "gaussreg1_", "gaussregh_", "tregnufixed_", "treg_",
                "gaussregsn_", "gaussregsn0_", "gaussregsn00_", "binprobit_",
                "bintprobitnufixed_", "bintprobit_", "poissreg_")
additivenames <- c("gaussregnclamk_", "gaussregclamk_", "gaussregnclamk1_", "tregnufixedlamk_",
                   "tregnufixedlamk1_", "tregnufixedlamkMH_", "tregnufixedlamk0_",
                   "dpmregnufixedlamk_", "dpmregnufixedlamk1_", "dpmmuis2ireglamk_",
                   "binprobnufixedlamk_", "tbinprobnufixedlamk_", "gaussregclam2_",
                   "tregnufixedlam2_", "bayesadddpmreg_", "bayesadddpmmuis2ireg_")

samplerfits <- function(d) {
  n0 <- 100L; m <- 300L
  p <- function(name) function() {
    binary <- name %in% c("binprobit_", "bintprobitnufixed_", "bintprobit_")
    y <- if (binary) d$yb else if (name == "poissreg_") d$counts else d$y
    X <- if (name == "poissreg_") d$Xp else d$X
    k <- ncol(X) + startsWith(name, "gaussregsn")  # the skew-normal samplers' om
    paramfit(name, y, X, rep(0, k), diag(100, k), n0, m)
  }
  a <- function(name) function() {
    binary <- name %in% c("binprobnufixedlamk_", "tbinprobnufixedlamk_")
    additivefit(name, if (binary) d$yb else d$y, d$V0, d$Wunit, c(8L, 10L, 3L), n0, m)
  }
  c(setNames(lapply(paramnames, p), paramnames), setNames(lapply(additivenames, a), additivenames))
}

# Three equations on the same observations, their regressors on unit and
# large ranges (two, three and two columns with an intercept each), and a
# panel of 40 units of 1 to 6 rows with a random intercept and slope.
multifits <- function(d) {
  n <- length(d$y)
  set.seed(20261228)
  X <- cbind(1, d$W[, 3], 1, d$V0[, 2], d$W[, 1], 1, d$W[, 2])
  Y <- cbind(X[, 1:2] %*% c(1, 2e-4), X[, 3:5] %*% c(-1, 0.03, 2), X[, 6:7] %*% c(0.5, -0.1)) +
    matrix(rnorm(3 * n), n, 3) %*% chol(matrix(c(1, 0.5, 0.2, 0.5, 2, -0.3, 0.2, -0.3, 0.7), 3))
  k <- c(2L, 3L, 2L)
  Tn <- sample(1:6, 40, replace = TRUE)
  N <- sum(Tn)
  XP <- cbind(1, runif(N, -500, 1500), rnorm(N))
  WP <- cbind(1, runif(N, 0, 200))
  D <- solve(matrix(c(1.5, -0.004, -0.004, 1e-4), 2))
  b <- t(chol(solve(D))) %*% matrix(rnorm(2 * 40), 2)  # unit i's effects in column i
  yP <- drop(XP %*% c(2, 3e-3, -0.7)) + rowSums(WP * t(b[, rep(seq_along(Tn), Tn)])) +
    rnorm(N, sd = 0.8)
  list(gausssure_ = function() surefit("gausssure_", Y, X, k, 100L, 300L),
       gausssure1_ = function() surefit("gausssure1_", Y, X, k, 100L, 300L),
       gausssure_oneeq = function() surefit("gausssure_", Y[, 2, drop = FALSE], X[, 3:5], 3L,
                                            100L, 300L),
       panel_updates = function() panelfit(yP, XP, WP, Tn, 0.64, D, 300L))
}

run <- function(src, out) {
  suppressPackageStartupMessages({ library(kelvorantis); library(Rcpp) })
  so <- system.file("libs", "kelvorantis.so", package = "kelvorantis")
  if (!nzchar(so)) stop("kelvorantis is not installed in R_LIBS")
  Sys.setenv(PKG_CPPFLAGS = paste0("-DARMA_DONT_USE_OPENMP -I", normalizePath(src)),
             PKG_LIBS = paste0(so, " -Wl,-rpath,", dirname(so)))
  sourceCpp(file.path(here, "compare-fits.cpp"), rebuild = TRUE,
            cacheDir = tempfile("compare-fits"))
  d <- fixture()
  fits <- c(routinefits(d), samplerfits(d), multifits(d))
  only <- Sys.getenv("COMPARE_FITS_ONLY")
  if (nzchar(only)) fits <- fits[grepl(only, names(fits))]
  res <- list()
  for (nm in names(fits)) {
    cat("@@fit", nm, "\n"); flush(stdout())
    set.seed(42)
    res[[nm]] <- tryCatch(fits[[nm]](), error = function(e) structure(conditionMessage(e),
                                                                      class = "fiterror"))
    cat("\n@@end", nm, "\n"); flush(stdout())
  }
  saveRDS(res, out)
}

# The numeric leaves of a fit, by path.
leaves <- function(x, path = "") {
  if (is.list(x)) {
    nm <- names(x)
    if (is.null(nm)) nm <- as.character(seq_along(x))
    return(do.call(c, c(list(list()), unname(Map(function(v, s) leaves(v, paste0(path, "$", s)),
                                                   unclass(x), nm)))))
  }
  setNames(list(x), path)
}

# The largest relative difference of two numeric members, entry by entry,
# and scaled: the largest difference over the largest magnitude.
reldiff <- function(a, b) {
  a <- as.numeric(a); b <- as.numeric(b)
  same <- (is.na(a) & is.na(b)) | (!is.na(a) & !is.na(b) & a == b)
  d <- ifelse(same, 0, abs(a - b) / pmax(abs(a), abs(b)))
  d[is.na(d)] <- Inf
  s <- ifelse(same, 0, abs(a - b))
  s[is.na(s)] <- Inf
  scale <- max(c(abs(a[is.finite(a)]), 0))
  c(max(c(0, d)), if (all(s == 0)) 0 else max(s) / scale)
}

# Each fit's printed text, between its "@@fit" and "@@end" lines.
printed <- function(log) {
  if (!file.exists(log)) return(list())
  l <- readLines(log)
  s <- grep("^@@fit ", l); e <- grep("^@@end ", l)
  setNames(Map(function(i, j) l[seq_len(j - i - 1) + i], s, e), sub("^@@fit (.*) $", "\\1", l[s]))
}

compare <- function(old, new, oldlog, newlog) {
  A <- readRDS(old); B <- readRDS(new)
  pa <- printed(oldlog); pb <- printed(newlog)
  cat(sprintf("%-24s %-10s %-12s %-12s %s\n", "fit", "draws", "max rel diff", "scaled",
              "where (entry by entry) / printed text"))
  worst <- 0
  for (nm in union(names(A), names(B))) {
    a <- A[[nm]]; b <- B[[nm]]
    text <- if (is.null(pa[[nm]]) || is.null(pb[[nm]])) "" else
      if (identical(pa[[nm]], pb[[nm]])) "text identical" else "TEXT DIFFERS"
    if (inherits(a, "fiterror") || inherits(b, "fiterror") || is.null(a) || is.null(b)) {
      cat(sprintf("%-24s %-10s %-12s %-12s old: %s | new: %s\n", nm, "ERROR", "", "",
                  if (is.null(a)) "missing" else if (inherits(a, "fiterror")) a else "ok",
                  if (is.null(b)) "missing" else if (inherits(b, "fiterror")) b else "ok"))
      worst <- Inf
      next
    }
    la <- leaves(a); lb <- leaves(b)
    if (!identical(names(la), names(lb))) {
      cat(sprintf("%-24s %-10s %-12s %-12s members differ: %s\n", nm, "SHAPE", "", "",
                  paste(setdiff(union(names(la), names(lb)), intersect(names(la), names(lb))),
                        collapse = " ")))
      worst <- Inf
      next
    }
    if (identical(la, lb, num.eq = FALSE)) {
      cat(sprintf("%-24s %-10s %-12s %-12s %s\n", nm, "bitwise", "0", "0", text))
      next
    }
    d <- vapply(names(la), function(p) {
      x <- la[[p]]; y <- lb[[p]]
      if (is.numeric(x) && is.numeric(y) && length(x) == length(y)) reldiff(x, y)
      else if (identical(x, y)) c(0, 0) else c(Inf, Inf)
    }, c(0, 0))
    w <- colnames(d)[which.max(d[1, ])]
    worst <- max(worst, max(d[1, ]))
    cat(sprintf("%-24s %-10s %-12.3g %-12.3g %s; %s\n", nm,
                if (max(d) == 0) "equal" else "differ", max(d[1, ]), max(d[2, ]), w, text))
  }
  cat(sprintf("largest relative difference over all fits: %.3g\n", worst))
}

switch(args[1],
       run = run(args[2], args[3]),
       compare = compare(args[2], args[3], args[4], args[5]),
       list = cat(names(routinefits(fixture())), paramnames, additivenames,
                  names(multifits(fixture())), sep = "\n"),
       stop("usage: compare-fits.R run SRC OUT.rds | compare OLD.rds NEW.rds OLD.log NEW.log"))
