# Dirichlet-process mixture errors: time per cluster sweep against n (the
# Polya-urn pass should cost O(n K) with nothing allocated per observation,
# so seconds / (n K) should stay flat), time of the sequential likelihood
# estimate over R orderings, and the whole sampler with its share spent in
# that final likelihood estimate.
source("bench/lib/linked.R")
source_linked("bench/dpm_sweeps.cpp")

set.seed(1)
mixture <- function(n) c(-2, 0, 2.5)[sample(3, n, TRUE, c(0.3, 0.4, 0.3))] + rnorm(n, sd = 0.4)
ns <- c(500, 5000, 50000)
urn <- t(sapply(ns, function(n) {
  e <- mixture(n)
  r <- urntimes(e, numeric(n), 1, c(200, 40, 10)[match(n, ns)])
  R <- c(400, 100, 20)[match(n, ns)]
  lik <- liktime(e, numeric(n), 1, R)
  c(n = n, r, "sweep/(nK)" = r[["sweep"]] / (n * r[["K"]]),
    "lik/ordering" = lik / R, "lik/(n ordering)" = lik / (R * n))
}))
cat("cluster sweep and likelihood estimate (seconds)\n")
print(signif(urn, 3))

full <- t(sapply(c(500, 5000), function(n) {
  x <- runif(n); z <- runif(n, -2, 2)
  y <- 1 + 0.5 * x + sin(z) + mixture(n)
  n0 <- 100; m <- c(1000, 200)[match(n, c(500, 5000))]
  tot <- samplertime(y, cbind(1, x), cbind(z), matrix(8L), numeric(4), n0, m)
  lik <- liktime(y, numeric(n), 1, m)   # the final estimate runs m orderings
  c(n = n, m = m, total = tot, "per sweep" = (tot - lik) / (n0 + 2 * m), likelihood = lik,
    "likelihood share" = lik / tot)
}))
cat("whole sampler, n0 = 100 (seconds; per sweep counts burn-in, kept and reduced sweeps)\n")
print(signif(full, 3))

# The scale-mixture samplers: their closing likelihood estimate runs 2500
# orderings (of each regime in the two-regime sampler) whatever m is. The
# estimate is timed apart at alpha = 1, not at the run's own mean (which the
# result does not hold), so its share is a rough one; the samplers on their
# own design below time it at the run's means.
scale <- t(sapply(c(500, 5000), function(n) {
  x <- runif(n); z <- runif(n, -20, 20)
  y <- 1 + 0.5 * x + sin(z / 10) + 0.5 * rt(n, 4)
  n0 <- 100; m <- c(1000, 200)[match(n, c(500, 5000))]
  one <- scalesamplertime(y, cbind(1, x), cbind(z), matrix(8L), numeric(4), 0L, n0, m)
  two <- scalesamplertime(y, cbind(1, x), cbind(z), matrix(8L), numeric(4), n %/% 2L, n0, m)
  lik <- scaleliktime(y - 1 - 0.5 * x - sin(z / 10), numeric(n), 1, 2500)
  c(n = n, m = m, total = one, "per sweep" = (one - lik) / (n0 + 3 * m), likelihood = lik,
    "likelihood share" = lik / one, "two regimes" = two)
}))
cat("scale-mixture sampler, n0 = 100 (seconds; per sweep counts burn-in, kept and reduced sweeps)\n")
print(signif(scale, 3))

# The samplers on their own design [X, spline bases of z] with no smoothness
# prior: the location-and-scale one closes with m orderings, the scale one
# (nu = 5) with 2500; the likelihood is timed again at the run's own means.
own <- do.call(rbind, lapply(c(500, 5000), function(n) {
  x <- runif(n); z <- runif(n, -20, 20)
  n0 <- 100; m <- c(1000, 200)[match(n, c(500, 5000))]
  e <- list("location-scale" = mixture(n), scale = 0.5 * rt(n, 4))
  t(sapply(names(e), function(s) {
    y <- 1 + 0.5 * x + sin(z / 10) + e[[s]]
    r <- ownsamplertime(y, cbind(1, x), cbind(z), matrix(8L), 0L, if (s == "scale") 5 else 0,
                        n0, m)
    c(n = n, m = m, total = r[["total"]],
      "per sweep" = (r[["total"]] - r[["likelihood"]]) / (n0 + 2 * m),
      likelihood = r[["likelihood"]], "likelihood share" = r[["likelihood"]] / r[["total"]])
  }))
}))
cat("samplers on their own design, n0 = 100 (seconds; per sweep counts burn-in, kept and reduced sweeps)\n")
print(signif(own, 3))
