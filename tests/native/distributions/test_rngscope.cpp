#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"

using dtest::seed_as_after;

namespace {
bool seed_unchanged() { return rtest::num("as.numeric(identical(.seed0, .Random.seed))") == 1.0; }
}  // namespace

TEST(RngScope, DrawWithoutOuterScopeLoadsAndStoresTheSeed) {
    rtest::eval("set.seed(11)");
    const double u = rndu_();
    EXPECT_TRUE(seed_as_after("set.seed(11); runif(1)"));
    EXPECT_EQ(u, rtest::num("set.seed(11); runif(1)"));
}

TEST(RngScope, InnerScopesOnlyCountAndTheOuterOneStores) {
    rtest::eval("set.seed(5); .seed0 <- .Random.seed");
    arma::vec got(6);
    {
        kv::rngscope outer;
        // raw draws of the open scope and nested draw routines share one stream
        got(0) = unif_rand();
        got(1) = rndu_();
        got(2) = unif_rand();
        got.subvec(3, 4) = rndu_(2);
        got(5) = rndg_(2.5);
        EXPECT_TRUE(seed_unchanged());
    }
    EXPECT_TRUE(seed_as_after("set.seed(5); runif(5); rgamma(1, 2.5)"));
    EXPECT_SAME(got, rtest::vec("set.seed(5); c(runif(5), rgamma(1, 2.5))"));
}

TEST(RngScope, LeftWhenAnExceptionPassesThrough) {
    // outermost: the scope is left, and the state stored, while unwinding
    rtest::eval("set.seed(12)");
    const auto stopped = [] {
        kv::rngscope scope;
        rndu_();
        throw std::runtime_error("stop");
    };
    EXPECT_ERROR(stopped(), std::runtime_error, "stop");
    EXPECT_TRUE(seed_as_after("set.seed(12); runif(1)"));
    rndu_();
    EXPECT_TRUE(seed_as_after("set.seed(12); runif(2)"));

    // nested: a draw routine that throws after its draws leaves the outer
    // scope open, and its close stores the state
    rtest::eval("set.seed(13); .seed0 <- .Random.seed");
    {
        kv::rngscope outer;
        EXPECT_ERROR(rndint1_(arma::vec(), 2), std::out_of_range, "Mat::operator(): index out of bounds");
        EXPECT_TRUE(seed_unchanged());
        unif_rand();
    }
    EXPECT_TRUE(seed_as_after("set.seed(13); runif(3)"));
}
