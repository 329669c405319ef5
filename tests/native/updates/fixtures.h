// Shared helpers of the update tests: R as the reference.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "checks.h"
#include "expect_error.h"
#include "rsession.h"

namespace utest {

using dtest::inf;
using dtest::seed_as_after;

}  // namespace utest
