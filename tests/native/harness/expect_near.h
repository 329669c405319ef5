// Checks that two matrices have one shape and agree element-wise within a
// relative tolerance.
#pragma once

#include <gtest/gtest.h>

#include <RcppArmadillo.h>

inline void expect_near(const arma::mat& got, const arma::mat& want, double tol) {
    ASSERT_EQ(got.n_rows, want.n_rows);
    ASSERT_EQ(got.n_cols, want.n_cols);
    EXPECT_TRUE(arma::approx_equal(got, want, "reldiff", tol)) << got << want;
}
