# Peak memory of whole fits of the five models against the estimate that the
# routines refuse run lengths by: each fit runs in a child Rscript under
# ulimit -v 6000000 and reports its peak resident size (VmHWM) beyond the
# size it had before the call. KV_MEMORY_M sets the run lengths (default
# 1e5; the figures of the check's constants came from 1e5, 5e5 and 2e6),
# KV_MEMORY_SHAPE the fixture: "a" (60 observations, 2 smooth covariates,
# 14 coefficients) or "b" (200 observations, 4 covariates, 49 coefficients).
args <- commandArgs(TRUE)
if (length(args) == 0) {
  ms <- as.numeric(strsplit(Sys.getenv("KV_MEMORY_M", "1e5"), ",")[[1]])
  shape <- Sys.getenv("KV_MEMORY_SHAPE", "a")
  self <- normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
  fits <- list(c("est0", "gaussian"), c("est0", "t"), c("est0", "dpm"),
               c("probest0", "gaussian"), c("probest0", "t"))
  cat("model              m   peak - base (MiB)   estimate (MiB)   estimate / peak\n")
  for (m in ms) for (f in fits) {
    cmd <- sprintf("ulimit -v 6000000 && %s %s %s %s %d %s", shQuote(file.path(R.home("bin"), "Rscript")),
                   shQuote(self), f[1], f[2], as.integer(m), shape)
    out <- suppressWarnings(system2("bash", c("-c", shQuote(cmd)), stdout = TRUE, stderr = TRUE))
    cat(grep("^@@", out, value = TRUE), sep = "\n")
  }
  quit(save = "no")
}
routine <- args[1]; model <- args[2]; m <- as.integer(args[3]); shape <- args[4]
suppressPackageStartupMessages(library(kelvorantis))
hwm <- function() {
  s <- readLines("/proc/self/status")
  as.numeric(sub("kB", "", sub("VmHWM:", "", grep("^VmHWM", s, value = TRUE)))) * 1024
}
set.seed(11)
if (shape == "a") {
  n <- 60; W <- cbind(runif(n), runif(n)); V0 <- cbind(1, rnorm(n)); kn <- c(8L, 6L)
  y <- drop(V0 %*% c(1, -0.5) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + rnorm(n, sd = 0.3))
} else {
  n <- 200; W <- matrix(runif(n * 4), n); V0 <- cbind(1, matrix(rnorm(n * 3), n))
  kn <- c(20L, 15L, 12L, 3L)
  y <- drop(V0 %*% c(1, -0.5, 0.2, 0.1) + sin(2 * pi * W[, 1]) + (W[, 2] - 0.5)^2 + W[, 3] +
              rnorm(n, sd = 0.3))
}
J <- ncol(W) + 1
pm <- rep(0, ncol(V0) + sum(ifelse(kn <= 4, 1, 2)))
invisible(gc())
base <- hwm()
sink("/dev/null")
r <- if (routine == "est0") {
  .Call("_kelvorantis_kelvorantisest0", y, V0, W, matrix(kn, ncol = 1), pm, rep(1, J), rep(2, J),
        rep(1, J), 0.5, 1, model, 5, 1, 1, 1, 0L, m, PACKAGE = "kelvorantis")
} else {
  .Call("_kelvorantis_kelvorantisprobest0", as.numeric(y > mean(y)), V0, W, matrix(kn, ncol = 1),
        pm, rep(1, J), rep(2, J), rep(1, J), model, 5, 0L, m, PACKAGE = "kelvorantis")
}
sink()
peak <- hwm() - base
# the estimate of entry/args.cpp's fitmemory
k <- ncol(r$datls$B)
s2rows <- if (routine == "probest0") 0 else if (model == "dpm") k else 1
G <- m
est <- 16 * G * (k + s2rows + J) +
  max(8 * G * (3 * J + 10), 16 * G * max(k, s2rows, J),
      G * (270 + 23.5 * min(G - 1, floor(10 * log10(G))))) + 32 * 2^20
cat(sprintf("@@ %-8s %-8s %8d %12.0f %18.0f %14.2f\n", routine, model, m, peak / 2^20, est / 2^20,
            est / peak))
