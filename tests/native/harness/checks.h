// Shared pieces of the distribution tests: the harness's assertions,
// infinities, NaN and the check that R's random-number state moved as R code
// moves it.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "close.h"
#include "expect_error.h"
#include "rsession.h"
#include "values.h"

namespace dtest {

using kvtest::inf;
using kvtest::nan_;

// True when .Random.seed now equals the seed that the R code leaves.
inline bool seed_as_after(const std::string& rcode) {
    rtest::eval(".dtest_seed <- .Random.seed");
    rtest::eval(rcode);
    return rtest::num("as.numeric(identical(.dtest_seed, .Random.seed))") == 1.0;
}

}  // namespace dtest
