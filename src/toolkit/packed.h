// Packed triangles: a k x k lower triangle packed row by row, element (i, j)
// with j <= i at position i(i+1)/2 + j: (0,0), (1,0), (1,1), (2,0), ...
#pragma once

#include <RcppArmadillo.h>

// The packed lower triangle of X's first rows(X) rows.
arma::vec vech_(const arma::mat& X);
// The order k is the largest with k(k+1)/2 <= length(v); further elements of
// v are not used. v must not be empty.
arma::mat xpndlow_(const arma::vec& v);
// The symmetric matrix whose packed lower triangle is v.
arma::mat xpnd_(const arma::vec& v);
// xpndlow_(v) with every diagonal element replaced by its exponential.
arma::mat xpndlowexp(const arma::vec& v);
