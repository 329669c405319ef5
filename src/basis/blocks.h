// Building blocks of the basis builders: block priors and the assembly of a
// vekreg block by block.
#pragma once

#include <RcppArmadillo.h>

#include "basis/ouprior.h"
#include "toolkit/vekreg.h"

namespace kv {

// Linear block: P = G'G / div, V = P^-1.
void linearprior(const arma::mat& G, double div, arma::mat& V, arma::mat& P);
// Prior of a spline block with design G (n x q, q >= 3) and O-U matrix D: the
// innovations D theta ~ N((mu2, 0, ..., 0), blockdiag(S2, I)), S2 the leading
// 2 x 2 block of (G'G/div)^-1, D lower triangular. With fromlast the process
// starts at the last two ordinates: D upper triangular, mean (0, ..., 0, mu2)
// and S2 the trailing block.
struct ouspline {
    arma::mat V, P;  // covariance and precision
    arma::vec m;     // mean
};
ouspline ousplineprior(const arma::mat& G, const arma::mat& D, const arma::vec& mu2, double div,
                       bool fromlast = false);
// Puts the prior p of a block of q columns, with its Cholesky factor, into r.
void setprior(vekmakebasisdatOU_& r, ouspline p, arma::uword q);
// Knots of a spline column with S requested knots: S sample quantiles at
// equally spaced probabilities (knottype == 1) or the data-driven grid from
// min z to max z with a minimum count of 1.
arma::vec splineknots(const arma::vec& z, int S, int knottype);

// Sizes Bf, A0f, A0invf, L0pf_, beta0f and bsizes for nblocks blocks.
void setblockcount(vekreg& r, arma::uword nblocks);
// Puts block j (design G, covariance V, precision P, mean m) into the
// per-block fields, with its Cholesky factor and size.
void setblock(vekreg& r, arma::uword j, arma::mat G, arma::mat V, arma::mat P, arma::vec m);
// The same, also appended to the stacked prior A0_, A0inv_, beta0r_; the
// stacked design B is written with the field's last block (blocks come in
// order).
void addblock(vekreg& r, arma::uword j, arma::mat G, arma::mat V, arma::mat P, arma::vec m);
// Block j: the design G with the prior P = G'G / div and mean m.
void addlinearblock(vekreg& r, arma::uword j, const arma::mat& G, double div, arma::vec m);
// How the columns of a smooth-covariate matrix Z become blocks: column j is
// block first + j, its knot type and knot entry are entry j + shift of
// knottype and Kf, its means are read from pmean entry next on, and a linear
// column's precision is z'z / lineardiv. With knots given, a spline column
// whose knot type is not 1 takes entry j of them and Kf is not written. A
// spline column whose prior cannot be formed (G'G/n without an inverse, or a
// precision without a Cholesky factor) is named in the error, with its knots'
// range and smallest spacing.
struct smoothlayout {
    arma::uword first, next;
    double lineardiv;
    arma::uword shift = 0;
    const arma::field<arma::vec>* knots = nullptr;
};
void addsmoothblocks(vekreg& r, const arma::mat& Z, const arma::Col<int>& nknots,
                     const arma::Col<int>& knottype, const arma::vec& pmean,
                     const smoothlayout& L);

}  // namespace kv
