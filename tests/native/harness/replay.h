// A native run after R's set.seed inside one random-number scope, as the
// replay tests make it.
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
    kv::rngscope scope;
    return run();
}
