# Time per sweep of the Gaussian, Student-t (Gibbs, own basis, two
# functions, Metropolis-Hastings log scale), probit and t-link probit
# additive-model samplers, of the two-regime Gaussian and Student-t samplers
# (gauss2, t2; split at n / 2) and of the conjugate-prior Gaussian sampler
# (conj), for n = 500, 5000 and 50000 with the same basis (an intercept and
# two smooth covariates with 20 knots each). The Gaussian, two-regime
# Gaussian, conjugate and probit samplers work from cross-products formed
# once (per regime for gauss2), so their cost should grow with n only
# through O(nk) products (and, for the probit, the n latent utilities); the
# t samplers form their weighted cross-product once per sweep, in one
# workspace (ratio t / wcross: per sweep against one weighted cross-product).
source("bench/lib/linked.R")
source_linked("bench/semipar_sweeps.cpp")

set.seed(1)
res <- t(sapply(c(500, 5000, 50000), function(n) {
  z <- matrix(runif(2 * n), n, 2)
  y <- 1 + sin(2 * pi * z[, 1]) + z[, 2]^2 + rnorm(n, sd = 0.3)
  m <- c(400, 100, 40)[match(n, c(500, 5000, 50000))]
  c(n = n, sweeptimes(y, matrix(1, n, 1), z, matrix(c(20L, 20L)), c(1, 0, 0, 0, 0), m))
}))
cat("seconds per sweep (k = coefficients; BtB = one product B'B, wcross = one weighted",
    "cross-product, for scale)\n")
print(signif(res, 3))
growth <- signif(res[3, -(1:2)] / res[1, -(1:2)], 3)
cat("growth from n = 500 to n = 50000:", paste(names(growth), "x", growth, collapse = ", "), "\n")
tw <- signif(res[, c("t", "town", "t2f", "tmh")] / res[, "wcross"], 3)
cat("t samplers per sweep / one weighted cross-product:\n")
print(cbind(n = res[, "n"], tw))
