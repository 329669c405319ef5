# The figures of the Gaussian, Poisson and additive samplers against what a
# user would run instead, as medians of paired ratios (the machine may be
# shared: only ratios count), each pair timed back to back in one process:
#   1. the continuous routine's linear-only "gaussian" fit, n = 2000, k = 40,
#      1000 + 10000 sweeps, against MCMCpack's MCMCregress with Chib's
#      marginal likelihood and against bayesm's runiregGibbs (11000 draws);
#   2. gaussreg_ called from C++ on the same data against MCMCregress;
#   3. poissreg_ called from C++ (n = 2000, k = 5, 1000 + 10000 sweeps)
#      against MCMCpoisson;
#   4. the whole additive "gaussian" call (three smooth covariates of 20
#      knots, 1000 + 5000 sweeps) at n = 50000 against n = 500;
#   5. effective samples per second of the coefficients of that fit at
#      n = 2000, this build against a previous one, run by run in child
#      processes (BASELINE_RLIB: the R library the previous build is
#      installed in; skipped when unset). Where no peer package is installed
#      this is the figure to quote, pair by pair.
# PEERS_REPS sets the number of pairs (default 5).
source("bench/lib/linked.R")
source_linked("bench/peers.cpp")
reps <- as.integer(Sys.getenv("PEERS_REPS", "5"))

quietly <- function(expr) { sink(nullfile()); on.exit(sink()); invisible(expr) }
elapsed <- function(f) { t0 <- proc.time()[["elapsed"]]; f(); proc.time()[["elapsed"]] - t0 }
paired <- function(ours, theirs) {
  ours(); theirs()  # warm-up
  r <- replicate(reps, { a <- ours(); b <- theirs(); c(a, b, a / b) })
  c(ours = median(r[1, ]), theirs = median(r[2, ]), ratio = median(r[3, ]),
    lo = min(r[3, ]), hi = max(r[3, ]))
}
report <- function(what, x)
  cat(sprintf("%-62s %7.3f s / %7.3f s  ratio %6.3f  (%.3f .. %.3f)\n", what, x[["ours"]],
              x[["theirs"]], x[["ratio"]], x[["lo"]], x[["hi"]]))

set.seed(1)
n <- 2000; k <- 40
X <- cbind(1, matrix(rnorm(n * (k - 1)), n))
y <- drop(X %*% rnorm(k, sd = 0.5) + rnorm(n))
linear <- list(y, X, matrix(0, n, 0), matrix(0L, 0, 1), rep(0, k), 1, 10, 1, 0.5, 1,
               "gaussian", 5, 1, 1, 1, 1000L, 10000L)

have <- function(p) requireNamespace(p, quietly = TRUE)
if (have("MCMCpack")) {
  regress <- function() elapsed(function()
    MCMCpack::MCMCregress(y ~ X - 1, burnin = 1000, mcmc = 10000, b0 = 0, B0 = 0.01,
                          c0 = 4, d0 = 2, marginal.likelihood = "Chib95"))
  report("linear-only \"gaussian\" call / MCMCregress (Chib95)",
         paired(function() est0seconds(linear), regress))
  report("gaussreg_ from C++ / MCMCregress (Chib95)",
         paired(function() gaussregseconds(y, X, rep(0, k), diag(100, k), 0.5, 1, 1000L, 10000L),
                regress))
  Xp <- cbind(1, matrix(rnorm(n * 4, sd = 0.3), n))
  yp <- rpois(n, exp(drop(Xp %*% c(0.5, 0.3, -0.2, 0.1, 0.2))))
  report("poissreg_ from C++ / MCMCpoisson",
         paired(function() poissregseconds(yp, Xp, rep(0, 5), diag(100, 5), 6, 1000L, 10000L),
                function() elapsed(function()
                  MCMCpack::MCMCpoisson(yp ~ Xp - 1, burnin = 1000, mcmc = 10000, b0 = 0,
                                        B0 = 0.01))))
} else cat("MCMCpack is not installed: its figures are skipped\n")
if (have("bayesm")) {
  report("linear-only \"gaussian\" call / bayesm runiregGibbs",
         paired(function() est0seconds(linear), function() elapsed(function()
           quietly(  # it prints its priors
             bayesm::runiregGibbs(Data = list(y = y, X = X),
                                  Prior = list(betabar = rep(0, k), A = diag(0.01, k), nu = 4,
                                               ssq = 0.5),
                                  Mcmc = list(R = 11000, keep = 1, nprint = 0))))))
} else cat("bayesm is not installed: its figure is skipped\n")

additive <- function(n, m) {
  W <- matrix(runif(3 * n), n)
  V0 <- cbind(1, rnorm(n))
  y <- drop(V0 %*% c(1, 0.5) + sin(2 * pi * W[, 1]) + W[, 2]^2 - W[, 3] + rnorm(n, sd = 0.3))
  list(y, V0, W, matrix(rep(20L, 3)), rep(0, 8), rep(1, 4), rep(10, 4), rep(1, 4), 0.1, 1,
       "gaussian", 5, 1, 1, 1, 1000L, as.integer(m))
}
big <- additive(50000, 5000); small <- additive(500, 5000)
report("additive \"gaussian\" call, n = 50000 / n = 500",
       paired(function() est0seconds(big), function() est0seconds(small)))

# 5: children, one fit each, alternating between the two libraries
base <- Sys.getenv("BASELINE_RLIB")
if (nzchar(base)) {
  child <- tempfile(fileext = ".R")
  writeLines(c(
    "suppressPackageStartupMessages({ library(kelvorantis); library(coda) })",
    "set.seed(1); n <- 2000",
    "W <- matrix(runif(3 * n), n); V0 <- cbind(1, rnorm(n))",
    "y <- drop(V0 %*% c(1, 0.5) + sin(2 * pi * W[, 1]) + W[, 2]^2 - W[, 3] + rnorm(n, sd = 0.3))",
    "t0 <- proc.time()[['elapsed']]",
    "r <- .Call('_kelvorantis_kelvorantisest0', y, V0, W, matrix(rep(20L, 3)), rep(0, 8),",
    "           rep(1, 4), rep(10, 4), rep(1, 4), 0.1, 1, 'gaussian', 5, 1, 1, 1, 1000L, 10000L,",
    "           PACKAGE = 'kelvorantis')",
    "s <- proc.time()[['elapsed']] - t0",
    "ess <- effectiveSize(r$thetamls$beta)",
    "cat('@@', s, median(ess), sum(unclass(r$thetamls$beta)), '\\n')"), child)
  one <- function(lib) {
    out <- system2(file.path(R.home("bin"), "Rscript"), child, stdout = TRUE,
                   env = paste0("R_LIBS=", lib))
    as.numeric(strsplit(grep("^@@ ", out, value = TRUE), " ")[[1]][2:4])
  }
  this <- Sys.getenv("R_LIBS")
  r <- replicate(reps, { a <- one(this); b <- one(base); c(a, b) })
  essps <- (r[2, ] / r[1, ]) / (r[5, ] / r[4, ])
  cat(sprintf(paste("additive \"gaussian\" fit, n = 2000, 3 x 20 knots, 1000 + 10000 sweeps:",
                    "median ESS of the coefficients %.0f (previous build %.0f, draws %s);",
                    "ESS per second, this build / previous build %.3f (%.3f .. %.3f)\n"),
              median(r[2, ]), median(r[5, ]),
              if (all(r[3, ] == r[6, ])) "the same" else "differ", median(essps), min(essps),
              max(essps)))
} else cat("BASELINE_RLIB is unset: the comparison with a previous build is skipped\n")
