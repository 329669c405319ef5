// Shared helpers of the update tests: R as the reference.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "checks.h"
#include "expect_error.h"
#include "rsession.h"

namespace utest {

using dtest::inf;
using dtest::near;
using dtest::same;
using dtest::seed_as_after;

// Puts an Armadillo object or a number into R's global environment; columns
// arrive as plain vectors, matrices as matrices.
inline void put(const std::string& name, const arma::mat& x) { rtest::assign(name, Rcpp::wrap(x)); }
inline void put(const std::string& name, const arma::vec& x) {
    rtest::assign(name, Rcpp::NumericVector(x.begin(), x.end()));
}
inline void put(const std::string& name, double x) { rtest::assign(name, Rcpp::wrap(x)); }

}  // namespace utest
