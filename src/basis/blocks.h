// Building blocks of the basis builders: block priors and the assembly of a
// vekreg block by block.
#pragma once

#include <RcppArmadillo.h>

#include <stdexcept>

#include "basis/ouprior.h"
#include "toolkit/vekreg.h"

namespace kv {

// Linear block: P = G'G / div, V = P^-1.
void linearprior(const arma::mat& G, double div, arma::mat& V, arma::mat& P);

// The reciprocal condition below which a spline basis's cross-product G'G/n
// is not inverted: sqrt(eps) = 2^-26, see judgebasis.
constexpr double basistolerance = 0x1p-26;
// How far the values z determine the coefficients of a basis G whose row i
// is a function of z(i) alone (a spline basis at the data): the number of
// distinct values, and the rank of G'G to working accuracy, the count of the
// eigenvalues of G'G with its diagonal scaled to 1 above basistolerance
// times the largest. G'G is summed over the distinct values in increasing
// order, each row weighted by its count, so the judgement does not depend on
// the order of the rows.
struct basisrank {
    arma::uword values, rank;
};
basisrank judgebasis(const arma::mat& G, const arma::vec& z);
// A spline basis whose G'G/n judgebasis finds of lower rank than its columns:
// the matrix library's "inv(): matrix is singular", with the judgement.
struct undetermined : std::runtime_error {
    explicit undetermined(const basisrank& b);
    basisrank judged;
};

// Prior of a spline block with design G (n x q, q >= 3) at the values z and
// O-U matrix D: the innovations D theta ~ N((mu2, 0, ..., 0), blockdiag(S2,
// I)), S2 the leading 2 x 2 block of (G'G/div)^-1, D lower triangular. With
// fromlast the process starts at the last two ordinates: D upper triangular,
// mean (0, ..., 0, mu2) and S2 the trailing block. A basis that judgebasis
// finds of lower rank is refused (undetermined) before G'G/div is inverted.
struct ouspline {
    arma::mat V, P;  // covariance and precision
    arma::vec m;     // mean
};
ouspline ousplineprior(const arma::mat& G, const arma::vec& z, const arma::mat& D,
                       const arma::vec& mu2, double div, bool fromlast = false);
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
// spline column whose prior cannot be formed (values that do not determine
// its coefficients, or a precision without a Cholesky factor) is named in the
// error, with its knots' range and smallest spacing. With named set, the
// caller (a registered routine, or the exported sampler who) names its
// argument W (argument 3): a spline column whose grid holds fewer than 4
// knots, whose quantile knots tie or whose values do not determine its
// coefficients is refused in its words, with the count of its values.
struct smoothlayout {
    arma::uword first, next;
    double lineardiv;
    arma::uword shift = 0;
    const arma::field<arma::vec>* knots = nullptr;
    bool named = false;
    const char* who = nullptr;
};
void addsmoothblocks(vekreg& r, const arma::mat& Z, const arma::Col<int>& nknots,
                     const arma::Col<int>& knottype, const arma::vec& pmean,
                     const smoothlayout& L);

}  // namespace kv
