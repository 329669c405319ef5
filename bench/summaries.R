# What the posterior tables cost through R against the number of kept draws
# m, for a table of 60 parameters of AR(1) chains: the quantiles (one apply
# of quantile over the table, as the library calls it, and one call per
# parameter, as it did before), coda's effectiveSize and coda's mcmc.
set.seed(1)
suppressPackageStartupMessages(library(coda))
probs <- c(0.5, 0.025, 0.975)
p <- 60
tm <- function(expr, reps = 3) {
  e <- substitute(expr); env <- parent.frame()
  median(replicate(reps, system.time(eval(e, env))[["elapsed"]]))
}
res <- t(sapply(c(1000, 5000, 10000, 20000), function(m) {
  X <- sapply(seq_len(p), function(j) stats::filter(rnorm(m), 0.5, "recursive"))
  c(m = m,
    "quantile, one apply" = tm(apply(X, 2, stats::quantile, probs = probs, na.rm = TRUE)),
    "quantile, per row" = tm(for (j in seq_len(p)) stats::quantile(X[, j], probs = probs, na.rm = TRUE)),
    effectiveSize = tm(coda::effectiveSize(X)),
    mcmc = tm(coda::mcmc(X, start = 1, end = m, thin = 1)))
}))
cat(sprintf("seconds for one table of %d parameters (median of 3)\n", p))
print(signif(res, 3))
cat("effectiveSize share of the table:",
    paste(signif(res[, "effectiveSize"] / rowSums(res[, c(2, 4, 5)]), 3), collapse = ", "), "\n")
