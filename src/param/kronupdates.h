// Normal full conditionals of the coefficients vec(Beta) (a d columns of a
// each, stacked column by column) of a multivariate regression
// Y = X Beta + E with error precision B (d x d), from A = X'X (a x a) and
// v = vec(X'Y): the data precision is kron(B, A) and the data term
// kron(B, I_a) v. The Kronecker products are formed as dense matrices, so the
// cost grows with (a d)^3; meant for moderate a d. b1 solves B1inv b1 = r by
// the general solver.
#pragma once

#include <RcppArmadillo.h>

// Posterior precision, mean and an unused vector (left empty).
struct vekupdate {
    arma::mat B1inv;
    arma::vec b1, vec2;
};

// Prior precision P0, c = P0 times the prior mean.
vekupdate Bregupdate_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                      const arma::vec& c, const arma::mat& P0);
// Prior mean m0, diagonal prior precision s p.
vekupdate Bregupdate1_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                       const arma::vec& m0, double s, const arma::vec& p);
// Prior mean m0, prior precision kron(D, C).
vekupdate Bregupdate3_(const arma::vec& v, const arma::mat& A, int a, const arma::mat& B,
                       const arma::vec& m0, const arma::mat& C, const arma::mat& D);
// A univariate regression with error precision s: B1inv = s A + diag(lam p)
// and r = s u + (lam p) % m0 with u = X'y, which is Bregupdate_ at B = (s)
// with the diagonal prior.
vekupdate Bregupdate2_(const arma::vec& u, double s, const arma::mat& A, const arma::vec& m0,
                       double lam, const arma::vec& p);
