# Full "gaussian" fits of the continuous routine with three smooth covariates
# of 20 knots and 1000 burn-in sweeps, timed in stages from the moments its
# progress lines reach standard output: basis (call to the banner), sampling
# (banner to " processing sampled output...": the main run, the sampler's
# reduced run and marginal likelihood), summaries (the tables and mcmc
# objects through R's quantile and coda's effectiveSize and mcmc, up to
# " calculating function estimates...") and function estimates (from there
# to the end). Three sizes: n = 2000 with 5000 and 10000 kept sweeps (the
# summaries' share grows with m) and n = 5000 with 5000 (the function
# estimates against the sampling time).

reps <- 3
child <- tempfile(fileext = ".R")
writeLines(c(
  "suppressPackageStartupMessages(library(kelvorantis))",
  "a <- as.integer(commandArgs(TRUE)); n <- a[1]; m <- a[2]",
  "set.seed(1)",
  "W <- matrix(runif(3 * n), n)",
  "V0 <- cbind(1, rnorm(n))",
  "y <- drop(V0 %*% c(1, 0.5) + sin(2 * pi * W[, 1]) + W[, 2]^2 - W[, 3] + rnorm(n, sd = 0.3))",
  "J <- 4",
  "cat('@@start\\n'); flush(stdout())",
  "r <- .Call('_kelvorantis_kelvorantisest0', y, V0, W, matrix(rep(20L, 3)), rep(0, 2 + 6),",
  "           rep(1, J), rep(10, J), rep(1, J), 0.1, 1, 'gaussian', 5, 1, 1, 1, 1000L, m,",
  "           PACKAGE = 'kelvorantis')",
  "cat('@@end', ncol(r$datls$B), '\\n'); flush(stdout())"), child)

stage <- function(n, m) {
  p <- pipe(paste(shQuote(file.path(R.home("bin"), "Rscript")), shQuote(child), n, m), "r")
  on.exit(close(p))
  at <- c()
  k <- NA
  repeat {
    line <- readLines(p, n = 1)
    if (length(line) == 0) break
    now <- proc.time()[["elapsed"]]
    if (line == "@@start") at["start"] <- now
    if (line == " fitting Gaussian model ...") at["banner"] <- now
    if (line == " processing sampled output...") at["sampled"] <- now
    if (line == " calculating function estimates...") at["tables"] <- now
    if (startsWith(line, "@@end")) {
      at["end"] <- now
      k <- as.integer(strsplit(line, " ")[[1]][2])
    }
  }
  c(basis = at[["banner"]] - at[["start"]], sampling = at[["sampled"]] - at[["banner"]],
    summaries = at[["tables"]] - at[["sampled"]], functions = at[["end"]] - at[["tables"]],
    total = at[["end"]] - at[["start"]], k = k)
}

for (size in list(c(2000, 5000), c(2000, 10000), c(5000, 5000))) {
  n <- size[1]; m <- size[2]
  times <- t(replicate(reps, stage(n, m)))
  med <- apply(times, 2, median)
  cat(sprintf("continuous routine, gaussian, n = %d, k = %d, 1000 + %d sweeps (median of %d)\n",
              n, med[["k"]], m, reps))
  for (s in c("basis", "sampling", "summaries", "functions", "total"))
    cat(sprintf("  %-10s %8.3f s  %5.1f %%\n", s, med[[s]], 100 * med[[s]] / med[["total"]]))
  cat(sprintf("  functions / sampling %.3f, summaries / sampling %.3f\n",
              med[["functions"]] / med[["sampling"]], med[["summaries"]] / med[["sampling"]]))
}
