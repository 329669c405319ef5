# Sweeps against the floors of their algebra, each ratio from one process:
# the Gaussian sweep (which should not touch the n x k design) against one
# k x k Cholesky factor with its triangular solves, and against itself at
# n = 500; the Student-t and t-link sweeps against one weighted
# cross-product of the same size. k = 40 (an intercept, a linear covariate
# and two smooth covariates of 20 knots) and k = 60 (30 knots). Medians of 3.
source("bench/lib/linked.R")
source_linked("bench/sweep_floors.cpp")

set.seed(1)
one <- function(n, knots, scalemix) {
  z <- cbind(runif(n), 5 + 10 * runif(n))
  x <- rnorm(n)
  y <- 1 + 0.5 * x + sin(2 * pi * z[, 1]) + ((z[, 2] - 10) / 5)^2 + rnorm(n, sd = 0.3)
  m <- if (scalemix) max(20, round(2e6 / n)) else 1000
  floortimes(y, cbind(1, x), z, matrix(c(knots, knots)), m, scalemix)
}
med <- function(n, knots, scalemix) apply(replicate(3, one(n, knots, scalemix)), 1, median)
for (knots in c(20L, 30L)) {
  small <- med(500, knots, TRUE)
  mid <- med(5000, knots, TRUE)
  big <- med(50000, knots, FALSE)
  cat(sprintf("k = %d\n", small[["k"]]))
  cat(sprintf("  gaussian: %.1f us per sweep at n = 500, %.1f us at n = 50000 (ratio %.2f)\n",
              1e6 * small[["gauss"]], 1e6 * big[["gauss"]], big[["gauss"]] / small[["gauss"]]))
  cat(sprintf("  gaussian / floor (Cholesky %.1f us): %.2f at n = 500, %.2f at n = 50000\n",
              1e6 * small[["chol"]], small[["gauss"]] / small[["chol"]], big[["gauss"]] / big[["chol"]]))
  for (r in list(small, mid))
    cat(sprintf("  n = %d: t %.3f ms, t link %.3f ms, weighted cross-product %.3f ms; ratios %.2f, %.2f\n",
                if (identical(r, small)) 500L else 5000L, 1e3 * r[["t"]], 1e3 * r[["tlink"]],
                1e3 * r[["wcross"]], r[["t"]] / r[["wcross"]], r[["tlink"]] / r[["wcross"]]))
}
