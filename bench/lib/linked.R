# Builds a benchmark program with sourceCpp against the library's headers
# and links it to the installed library, whose functions it calls. Like the
# library, the program's own matrix code runs without OpenMP.
source_linked <- function(cpp) {
  so <- system.file("libs", "kelvorantis.so", package = "kelvorantis")
  if (!nzchar(so)) stop("install the package first (make install)")
  Sys.setenv(PKG_CPPFLAGS = paste0("-DARMA_DONT_USE_OPENMP -I", normalizePath("src"),
                                   " -I", normalizePath("bench/lib")),
             PKG_LIBS = paste0(so, " -Wl,-rpath,", dirname(so)))
  suppressPackageStartupMessages({ library(Rcpp); library(coda) })
  sourceCpp(cpp, rebuild = TRUE, verbose = FALSE)
}
