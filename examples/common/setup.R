# Set-up shared by the example scripts: the package attached, the output
# directory (the script's first argument, default "out") created as
# `outdir`, and the plot of the estimated smooth functions.

suppressPackageStartupMessages(library(kelvorantis))

outdir <- local({
  args <- commandArgs(trailingOnly = TRUE)
  if (length(args) >= 1) args[1] else "out"
})
dir.create(outdir, showWarnings = FALSE, recursive = TRUE)

# Estimated smooth functions with 95% bands against the truth, one panel per
# fit and smooth covariate, written to the PNG file `file`.
#
# The spline blocks are identified up to a constant (their ordinates sum to
# zero), so functions and truth are compared centred over the observations.
plot_functions <- function(fits, W, truth, file) {
  png(file, width = 1000, height = 400 * length(fits), res = 110)
  par(mfrow = c(length(fits), ncol(W)), mar = c(4, 4, 2.5, 1))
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
  cat("\nplot written to", file, "\n")
}


# Prints the posterior tables of every fit, the log marginal likelihoods
# with their numerical standard errors and the log Bayes factor of the first
# fit against the second, then plots the functions to `file`.
report_fits <- function(fits, W, truth, file) {
  labels <- c(beta = "coefficients (linear block first, then the spline ordinates)",
              s2 = "error variance", lam = "smoothing precisions lambda_j")
  for (model in names(fits)) {
    r <- fits[[model]]
    cat("\n==== model \"", model, "\" ====\n", sep = "")
    for (nm in names(r$thetasummaryls)) {
      cat("\n", labels[[nm]], ":\n", sep = "")
      print(round(r$thetasummaryls[[nm]], 4))
    }
  }
  cat("\nlog marginal likelihoods (posterior-ordinate method):\n")
  lm <- t(sapply(fits, function(r) c(logmarg = r$logmargls$logmarg, nse = r$logmargls$nse)))
  print(round(lm, 3))
  cat(sprintf("log Bayes factor, %s against %s: %.3f\n", names(fits)[1], names(fits)[2],
              lm[1, "logmarg"] - lm[2, "logmarg"]))
  plot_functions(fits, W, truth, file)
}
