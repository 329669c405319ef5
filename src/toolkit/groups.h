// Observations grouped by index vectors. A group index matrix is a G x 2 int
// matrix whose row g holds the first and the last 0-based row of group g when
// the groups are stacked one after the other.
#pragma once

#include <RcppArmadillo.h>

// Row g is (s_g, s_g + n_g - 1), n_g the length of F(g) and s_g the lengths
// before it; an empty group gives (s_g, s_g - 1).
arma::Mat<int> grouplowupprowind(const arma::field<arma::Col<unsigned int>>& F);
// One value per group expanded to one value per observation: rows I(g, 0) to
// I(g, 1) of a zero vector of length I(G-1, 1) + 1 receive v_g, g in order.
arma::vec xpnd_(const arma::vec& v, const arma::Mat<int>& I);
// The elements of x at the positions F(0), then at F(1), ..., in the order
// given.
arma::vec sortandrbindgivenuvecfield_(const arma::vec& x,
                                      const arma::field<arma::Col<unsigned int>>& F);
