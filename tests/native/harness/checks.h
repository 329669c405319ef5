// Shared checks of the distribution tests.
#pragma once

#include <RcppArmadillo.h>

#include <cmath>
#include <limits>
#include <string>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "values.h"

namespace dtest {

using kvtest::inf;
using kvtest::nan_;
using ::thrown;

// True when .Random.seed now equals the seed that the R code leaves.
inline bool seed_as_after(const std::string& rcode) {
    rtest::eval(".dtest_seed <- .Random.seed");
    rtest::eval(rcode);
    return rtest::num("as.numeric(identical(.dtest_seed, .Random.seed))") == 1.0;
}

// Element-wise relative difference at most tol (NaN and infinities must match).
inline bool near(const arma::mat& got, const arma::mat& want, double tol) {
    if (arma::size(got) != arma::size(want)) return false;
    for (arma::uword i = 0; i < got.n_elem; ++i) {
        const double g = got(i), w = want(i);
        if (std::isnan(g) || std::isnan(w) || std::isinf(g) || std::isinf(w)) {
            if (!(g == w || (std::isnan(g) && std::isnan(w)))) return false;
        } else if (std::abs(g - w) > tol * std::max(1.0, std::abs(w))) {
            return false;
        }
    }
    return true;
}

inline bool same(const arma::mat& got, const arma::mat& want) { return near(got, want, 0.0); }

}  // namespace dtest
