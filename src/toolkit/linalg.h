// Products, quadratic forms, log-determinants, inverses and least squares.
#pragma once

#include <RcppArmadillo.h>

// (x - m)' A (x - m).
double quadratic_(const arma::vec& x, const arma::vec& m, const arma::mat& A);
arma::mat mult_(const arma::mat& A, const arma::mat& B, const arma::mat& C);
arma::mat mult_(const arma::mat& A, const arma::mat& B);
// 2 sum log R_ii over the diagonal: log det S for an upper Cholesky factor R
// of S (R'R = S). R is not checked to be triangular or square.
double lndet1_(const arma::mat& R);
// log |det A|, NaN when the determinant cannot be found.
double lndet_(const arma::mat& A);
// The symmetric positive-definite inverse.
arma::mat invpd_(const arma::mat& A);
// A - T (C + B'T)^-1 T' with T = A B: for A = P^-1 (P symmetric) this is
// (P + B C^-1 B')^-1 from one inverse of the size of C.
arma::mat matinverse_(const arma::mat& A, const arma::mat& B, const arma::mat& C);
// The 2 x 2 field of Bf(i, j)^-1 b0f(i, j); further cells are ignored.
arma::field<arma::vec> fieldBinvfieldb0(const arma::field<arma::mat>& Bf,
                                        const arma::field<arma::vec>& b0f);
// Least squares of y on X: returns b, writes s2 = e'e / (n - k) and the
// standard errors se_i = sqrt(s2 [(X'X)^-1]_ii).
arma::vec ols_(const arma::vec& y, const arma::mat& X, double& s2, arma::vec& se);
