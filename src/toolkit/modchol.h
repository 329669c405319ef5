// Modified Cholesky factorisation of a symmetric, possibly indefinite matrix.
#pragma once

#include <RcppArmadillo.h>

// Upper-triangular R with positive diagonal and R'R = A + E, E a non-negative
// diagonal (Gill-Murray modified LDL'): each pivot is raised where needed so
// that it is positive, at least eps max(gamma + xi, 1) and keeps the factor's
// elements bounded, with beta^2 = max(gamma, xi / n, eps) (gamma, xi: the
// largest absolute diagonal and off-diagonal entries). For positive-definite A
// with well-sized pivots E = 0 and R is the Cholesky factor. Only the lower
// triangle and the diagonal are factored; the upper triangle enters through xi.
arma::mat modchol_(const arma::mat& A);
