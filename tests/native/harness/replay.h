// Pieces of the replay tests: a native run after R's set.seed inside one
// random-number scope, and closeness of two matrices.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "distributions/rngscope.h"
#include "rsession.h"

// Runs a sampler after set.seed(seed) inside one random-number scope, as the
// registered routine does.
template <class Run>
auto seeded(int seed, Run run) {
    rtest::eval("set.seed(" + std::to_string(seed) + ")");
    rngscope scope;
    return run();
}

// Same shape and every element within tol, absolutely or relatively.
inline bool close(const arma::mat& a, const arma::mat& b, double tol) {
    return a.n_rows == b.n_rows && a.n_cols == b.n_cols &&
           arma::approx_equal(a, b, "both", tol, tol);
}
