# Fits an additive model to a simulated binary response with the probit and
# with the t link, prints the posterior summaries and the log marginal
# likelihoods, and plots the estimated smooth functions with 95% bands
# against the truth.
#
#   Rscript examples/binary.R [output directory, default "out"]

local({
  f <- grep("^--file=", commandArgs(), value = TRUE)[1]
  source(file.path(dirname(sub("^--file=", "", f)), "common", "setup.R"))
})

# y = 1 exactly when the utility 0.3 + 0.5 x + g1(w1) + g2(w2) + e is
# positive, e standard normal: a probit model
set.seed(2015)
n <- 1500
x <- rnorm(n)
W <- cbind(w1 = runif(n), w2 = runif(n, -2, 2))
truth <- list(function(w) 1.5 * sin(2 * pi * w), function(w) 0.5 * w^2 - 1)
y <- as.numeric(0.3 + 0.5 * x + truth[[1]](W[, 1]) + truth[[2]](W[, 2]) + rnorm(n) > 0)
V0 <- cbind(1, x)

# Arguments of the binary routine, in order; the smoothing precisions have
# the priors of the continuous example.
J <- 1 + ncol(W)
fit <- function(model, seed) {
  set.seed(seed)
  .Call("_kelvorantis_kelvorantisprobest0",
        y, V0, W,
        matrix(c(20L, 20L)),     # knots per smooth covariate
        rep(0, ncol(V0) + 2 * ncol(W)),  # prior means: 2 linear, 2 per spline
        rep(1, J), rep(10, J), rep(1, J),  # lambda* means, sds, scales c
        model, 5,                # "gaussian" for the probit, else the t link with nu = 5
        1000L, 5000L,            # burn-in and kept sweeps
        PACKAGE = "kelvorantis")
}
fits <- list(probit = fit("gaussian", 1), "t link" = fit("t", 2))

report_fits(fits, W, truth, file.path(outdir, "binary-functions.png"))
