// Embedded R session for the native tests: R evaluates reference values.
#pragma once

#include <RcppArmadillo.h>
#include <string>

namespace rtest {

// Evaluates R code in the global environment; an R error throws
// std::runtime_error with R's message.
SEXP eval(const std::string& code);
// The value of R code coerced to double.
double num(const std::string& code);
arma::vec vec(const std::string& code);
// A numeric R matrix (or vector, as one column).
arma::mat mat(const std::string& code);
// Assigns a value to a variable of R's global environment.
void assign(const std::string& name, SEXP value);

// Puts an Armadillo object or a number into R's global environment; columns
// arrive as plain vectors, matrices as matrices.
inline void put(const std::string& name, const arma::mat& x) { assign(name, Rcpp::wrap(x)); }
inline void put(const std::string& name, const arma::vec& x) {
    assign(name, Rcpp::NumericVector(x.begin(), x.end()));
}
inline void put(const std::string& name, double x) { assign(name, Rcpp::wrap(x)); }

}  // namespace rtest
