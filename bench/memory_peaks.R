# Peak memory of whole fits of the five models against the estimate that the
# routines refuse a fit by: each fit runs in a child Rscript under
# ulimit -v 6000000 and reports its peak (the larger of the resident peak
# VmHWM and the address-space peak VmPeak) beyond the size it had before the
# call. KV_MEMORY_M sets the run lengths (default 1e5), KV_MEMORY_N the
# numbers of observations (default the fixture's own), KV_MEMORY_N0 the
# burn-in (default 0), KV_MEMORY_SHAPE the fixture, drawn afresh at each n:
# "a" (60 observations, 2 smooth covariates with 8 and 6 knots, 14
# coefficients) or "b" (200 observations, 4 covariates, 49 coefficients).
# The figures of the estimate's constants came from m = 1e5 to 2e6 on 60 and
# 200 observations, and from n = 1e4 to 1e6 at m = 100, n0 = 10.
args <- commandArgs(TRUE)
if (length(args) == 0) {
  shape <- Sys.getenv("KV_MEMORY_SHAPE", "a")
  ms <- as.numeric(strsplit(Sys.getenv("KV_MEMORY_M", "1e5"), ",")[[1]])
  ns <- as.numeric(strsplit(Sys.getenv("KV_MEMORY_N", if (shape == "a") "60" else "200"),
                            ",")[[1]])
  n0 <- as.integer(Sys.getenv("KV_MEMORY_N0", "0"))
  self <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
  fits <- list(c("est0", "gaussian"), c("est0", "t"), c("est0", "dpm"),
               c("probest0", "gaussian"), c("probest0", "t"))
  cat("routine  model           n        m   peak - base (MiB)   estimate (MiB)   estimate / peak\n")
  for (n in ns) for (m in ms) for (f in fits) {
    cmd <- sprintf("ulimit -v 6000000 && %s %s %s %s %d %.0f %d %s",
                   shQuote(file.path(R.home("bin"), "Rscript")), shQuote(self), f[1], f[2],
                   as.integer(m), n, n0, shape)
    out <- suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = TRUE, stderr = TRUE))
    cat(grep("^@@", out, value = TRUE), sep = "\n")
  }
  quit(save = "no")
}
routine <- args[1]; model <- args[2]; m <- as.integer(args[3]); n <- as.numeric(args[4])
n0 <- as.integer(args[5]); shape <- args[6]
suppressPackageStartupMessages(library(kelvorantis))
status <- function(key) {
  s <- readLines("/proc/self/status")
  as.numeric(sub("kB", "", sub(paste0(key, ":"), "", grep(paste0("^", key, ":"), s, value = TRUE)))) *
    1024
}
set.seed(11)
if (shape == "a") {
  W <- cbind(runif(n), runif(n)); V0 <- cbind(1, rnorm(n)); kn <- c(8L, 6L)
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(n, sd = 0.3))
} else {
  W <- matrix(runif(n * 4), n); V0 <- cbind(1, matrix(rnorm(n * 3), n))
  kn <- c(20L, 15L, 12L, 3L)
  y <- drop(V0 %*% c(1, -0.5, 0.2, 0.1) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + W[, 3] +
              rnorm(n, sd = 0.3))
}
J <- ncol(W) + 1
pm <- rep(0, ncol(V0) + sum(ifelse(kn <= 4, 1, 2)))
if (routine == "probest0") y <- as.numeric(y > mean(y))
invisible(gc())
hwm <- status("VmHWM"); size <- status("VmSize")
sink("/dev/null")
r <- if (routine == "est0") {
  .Call("_kelvorantis_kelvorantisest0", y, V0, W, matrix(kn, ncol = 1), pm, rep(1, J), rep(2, J),
        rep(1, J), 0.5, 1, model, 5, 1, 1, 1, n0, m, PACKAGE = "kelvorantis")
} else {
  .Call("_kelvorantis_kelvorantisprobest0", y, V0, W, matrix(kn, ncol = 1), pm, rep(1, J),
        rep(2, J), rep(1, J), model, 5, n0, m, PACKAGE = "kelvorantis")
}
sink()
peak <- max(status("VmHWM") - hwm, status("VmPeak") - size)
# the estimate of entry/args.cpp's fitmemory: the draws' part (drawsmemory) and
# the observations' part (observationsmemory)
k <- ncol(r$datls$B)
widest <- max(vapply(r$datls$Bf[-1], ncol, 1L))
kind <- if (routine == "probest0") c(gaussian = "probit", t = "tlink")[[model]] else model
s2rows <- switch(kind, gaussian = 1, t = 1, dpm = k, 0)
G <- m
draws <- 16 * G * (k + s2rows + J) +
  max(8 * G * (3 * J + 10), 16 * G * max(k, s2rows, J),
      G * (270 + 23.5 * min(G - 1, floor(10 * log10(G))))) + 32 * 2^20
work <- switch(kind, gaussian = 2, probit = 4, t = k + 4, tlink = k + 6, dpm = k + 25)
p <- ncol(V0) + ncol(W)
obs <- 8 * n * (1 + p + 2 * k) + 1.1 * 8 * n * (p + 2 * k + 2 * (J - 1) + widest + work)
est <- draws + obs
cat(sprintf("@@ %-8s %-8s %8.0f %8d %12.0f %18.0f %14.2f\n", routine, model, n, m, peak / 2^20,
            est / 2^20, est / peak))
