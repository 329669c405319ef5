# Time per call of the panel model's updates for 2000 units of 1 to 6 rows,
# q = 2 and q = 5 random effects (an intercept, then slopes on large ranges):
# the random-effect draws (one q x q factorisation per unit) and the
# coefficient update.
source("bench/lib/linked.R")
source_linked("bench/panel_sweeps.cpp")

set.seed(1)
Tn <- sample(1:6, 2000, replace = TRUE)
N <- sum(Tn)
X <- cbind(1, runif(N, -500, 1500), rnorm(N))
y <- drop(X %*% c(1, 0.002, -1)) + rnorm(N)
res <- t(sapply(c(2, 5), function(q) {
  W <- cbind(1, matrix(runif(N * (q - 1), 0, 200), N))
  paneltimes(y, X, W, Tn, 200L)
}))
cat("seconds per call (2000 units)\n")
print(signif(res, 3))
