// Double matrices handed to R with fixed dimension names.
#pragma once

#include <RcppArmadillo.h>

// Column names "postmean", "postsd", "postmedian", "lower", "upper", "ineff".
Rcpp::NumericMatrix nummatwithcolnames_(arma::mat X);
// Column names "priormean", "priorsd".
Rcpp::NumericMatrix nummatwithcolnames0_(arma::mat X);
// Column names given by a character vector of length ncol(X).
Rcpp::NumericMatrix nummatwithcolnames_(arma::mat X, SEXP names);
// Five rows "mean" ... "q.975" and six columns "atetrue" ... "coverIK".
Rcpp::NumericMatrix nummatwithcolnamesout_(arma::mat X);
