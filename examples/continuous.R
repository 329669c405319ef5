# Fits an additive model to simulated data with Gaussian and with Student-t
# errors, prints the posterior summaries and the log marginal likelihoods,
# and plots the estimated smooth functions with 95% bands against the truth.
#
#   Rscript examples/continuous.R [output directory, default "out"]

local({
  f <- grep("^--file=", commandArgs(), value = TRUE)[1]
  source(file.path(dirname(sub("^--file=", "", f)), "common", "setup.R"))
})

# y = 1 + 0.5 x + g1(w1) + g2(w2) + e, e with standard deviation 0.3
set.seed(2014)
n <- 500
x <- rnorm(n)
W <- cbind(w1 = runif(n), w2 = runif(n, -2, 2))
truth <- list(function(w) sin(2 * pi * w), function(w) 0.5 * w^2 - exp(-4 * w^2))
y <- 1 + 0.5 * x + truth[[1]](W[, 1]) + truth[[2]](W[, 2]) + rnorm(n, sd = 0.3)
V0 <- cbind(1, x)

# Arguments of the continuous routine, in order. Every prior block (the
# linear block, then one per smooth covariate) has a smoothing precision
# lambda* with prior mean 1 and standard deviation 10, unscaled (c = 1).
J <- 1 + ncol(W)
fit <- function(model, seed) {
  set.seed(seed)
  .Call("_kelvorantis_kelvorantisest0",
        y, V0, W,
        matrix(c(20L, 20L)),     # knots per smooth covariate
        rep(0, ncol(V0) + 2 * ncol(W)),  # prior means: 2 linear, 2 per spline
        rep(1, J), rep(10, J), rep(1, J),  # lambda* means, sds, scales c
        0.1, 1,                  # prior mean and sd of the error variance
        model, 5,                # model; degrees of freedom for "t"
        1, 1, 1,                 # Dirichlet-process arguments (unused here)
        1000L, 5000L,            # burn-in and kept sweeps
        PACKAGE = "kelvorantis")
}
fits <- list(gaussian = fit("gaussian", 1), t = fit("t", 2))

report_fits(fits, W, truth, file.path(outdir, "continuous-functions.png"))
