# Fits an additive model to simulated data with Gaussian and with Student-t
# errors, prints the posterior summaries and the log marginal likelihoods,
# and plots the estimated smooth functions with 95% bands against the truth.
#
#   Rscript examples/continuous.R [output directory, default "out"]

suppressPackageStartupMessages(library(kelvorantis))

args <- commandArgs(trailingOnly = TRUE)
outdir <- if (length(args) >= 1) args[1] else "out"
dir.create(outdir, showWarnings = FALSE, recursive = TRUE)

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

for (model in names(fits)) {
  r <- fits[[model]]
  cat("\n==== model \"", model, "\" ====\n", sep = "")
  cat("\ncoefficients (linear block first, then the spline ordinates):\n")
  print(round(r$thetasummaryls$beta, 4))
  cat("\nerror variance:\n")
  print(round(r$thetasummaryls$s2, 4))
  cat("\nsmoothing precisions lambda_j:\n")
  print(round(r$thetasummaryls$lam, 4))
}

cat("\nlog marginal likelihoods (posterior-ordinate method):\n")
lm <- t(sapply(fits, function(r) c(logmarg = r$logmargls$logmarg, nse = r$logmargls$nse)))
print(round(lm, 3))
cat(sprintf("log Bayes factor, gaussian against t: %.3f\n",
            lm["gaussian", "logmarg"] - lm["t", "logmarg"]))

# The spline blocks are identified up to a constant (their ordinates sum to
# zero), so functions and truth are compared centred over the observations.
png(file.path(outdir, "continuous-functions.png"), width = 1000, height = 800, res = 110)
par(mfrow = c(2, 2), mar = c(4, 4, 2.5, 1))
for (model in names(fits)) {
  g <- fits[[model]]$datgls
  for (j in seq_len(ncol(W))) {
    o <- order(W[, j])
    w <- W[o, j]
    centre <- mean(g$ghat[, j])
    est <- g$ghat[o, j] - centre
    band <- cbind(est - 1.96 * g$gsd[o, j], est + 1.96 * g$gsd[o, j])
    tr <- truth[[j]](w) - mean(truth[[j]](W[, j]))
    plot(w, est, type = "n", ylim = range(band, tr), xlab = colnames(W)[j],
         ylab = sprintf("g%d", j), main = sprintf("\"%s\": g%d(%s)", model, j, colnames(W)[j]))
    polygon(c(w, rev(w)), c(band[, 1], rev(band[, 2])), col = "grey85", border = NA)
    lines(w, est, lwd = 2)
    lines(w, tr, col = "red", lty = 2, lwd = 2)
    legend("topright", c("posterior mean", "95% band", "truth"), bty = "n", cex = 0.8,
           lty = c(1, NA, 2), lwd = c(2, NA, 2), col = c("black", "grey85", "red"),
           pch = c(NA, 15, NA), pt.cex = 2)
  }
}
invisible(dev.off())
cat("\nplot written to", file.path(outdir, "continuous-functions.png"), "\n")
