// The matrix library and Rcpp, which every source of the library includes:
// src/Makevars compiles this header once and includes it ahead of each
// source. The tarball leaves this folder out; the sources build without it.
#include <RcppArmadillo.h>
