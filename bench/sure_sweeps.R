# Time per sweep of the seemingly-unrelated-regression sampler (d = 3
# equations, 4 regressors each) for n = 500, 5000 and 50000, beside one
# coefficient update summed over the n observation blocks (O(n d K^2)). The
# sampler forms the equations' cross-products once, so its sweep grows with
# n only through the O(n d K) residuals.
source("bench/lib/linked.R")
source_linked("bench/sure_sweeps.cpp")

set.seed(1)
res <- t(sapply(c(500, 5000, 50000), function(n) {
  X <- cbind(1, runif(n, -500, 1500), rnorm(n), runif(n))
  X <- cbind(X, X, X)
  Y <- matrix(rnorm(3 * n), n, 3) + c(X[, 1:3] %*% c(1, 0.001, -1))
  m <- c(400, 100, 40)[match(n, c(500, 5000, 50000))]
  c(n = n, suretimes(Y, X, c(4L, 4L, 4L), m))
}))
cat("seconds (sweep = one sampler sweep; blockupdate = one per-observation coefficient update)\n")
print(signif(res, 3))
cat("per-observation update / sweep:", paste(signif(res[, "blockupdate"] / res[, "sweep"], 3),
                                               collapse = ", "), "\n")
cat("sweep growth from n = 500 to n = 50000: x", signif(res[3, "sweep"] / res[1, "sweep"], 3), "\n")
