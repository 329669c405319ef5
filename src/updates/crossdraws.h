// Coefficient draws from cross-products formed outside the sweep, the
// row-weighted cross-products, residuals and the workspace of the Student-t
// scale-mixture step: the pieces that every sampler drawing regression
// coefficients shares.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

namespace kv {

// Coefficient draw from the normal full conditional given the cross-products
// Xy = X'y and XX = X'X: the same posterior as the draw from the data, drawn
// in the precision form b1 + solve(chol(B1inv), z). With flag 1, lnord is
// the log density of that conditional at betastar, else 0. One Cholesky
// factor of B1inv gives the mean, the draw and the ordinate; a B1inv that
// is not positive definite fails as its inverse would ("inv_sympd(): matrix
// is singular or not positive definite").
arma::vec betadrawcross(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord);

// The coefficient draw of betareggen1_ in its covariance form b1 + chol(B1)'z
// with k normals, from one factorisation of B1inv = XX/s2 + B0inv (no
// inverse): the same draw to rounding. lnord and failure as above.
arma::vec betadrawcrosscov(const arma::vec& Xy, const arma::mat& XX, int k, double s2,
                           const arma::vec& B0invb0, const arma::mat& B0inv,
                           const arma::vec& betastar, int flag, double& lnord);

// The covariance-form draw b1 + chol(B1)'z with k normals, B1 = B1inv^-1
// and b1 = B1 rhs, from one factorisation of B1inv: R upper with R R' =
// B1inv, the Cholesky factor of the symmetrised B1inv with rows and columns
// in reverse order; then chol(B1) = R^-1, so b1 = R'^-1 R^-1 rhs and
// chol(B1)'z = R'^-1 z. With flag 1, lnord = pdfmvn1_(betastar, b1, B1inv),
// else 0; a B1inv that is not positive definite fails as its inverse would.
arma::vec covariancedraw(const arma::mat& B1inv, const arma::vec& rhs, int k,
                         const arma::vec& betastar, int flag, double& lnord);

// The precision-form draw b1 + solve(U, z) of rndmvn1_(b1, B1inv) with k
// normals, from the posterior precision B1inv and rhs = B1inv b1: b1 and
// the upper factor U (U'U = B1inv) are written; a B1inv that is not
// positive definite fails as above.
arma::vec precisiondraw(const arma::mat& B1inv, const arma::vec& rhs, int k, arma::vec& b1,
                        arma::mat& U);

// Coefficient draw of two samples that share the coefficients, with error
// variances s2a and s2b, from each sample's cross-products (Xya = Xa'ya,
// XXa = Xa'Xa, likewise b): the posterior of the two-sample betareggen_,
// drawn as it is in the covariance form b1 + chol(B1)'z with k normals,
// from one factorisation of B1inv. lnord as above; a B1inv that is not
// positive definite fails as its inverse would.
arma::vec betadrawcross(const arma::vec& Xya, const arma::mat& XXa, double s2a,
                        const arma::vec& Xyb, const arma::mat& XXb, double s2b, int k,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord);

// W = [X, y] with row i multiplied by w(i) (W must be n x (k + 1)); XX and
// Xy receive the weighted cross-products, both from the one product W'W.
void weightedcross(const arma::mat& X, const arma::vec& y, const arma::vec& w, arma::mat& W,
                   arma::mat& XX, arma::vec& Xy);

// e = y - X beta, written into e without a temporary of n values.
template <class Y, class X>
void residual(const Y& y, const X& Xm, const arma::vec& beta, arma::vec& e) {
    e = y;
    e -= Xm * beta;
}

// Workspace of one Student-t scale-mixture step of a regression of y on X,
// sized once for n observations and k regressors: the root weights w, the
// reweighted [X, y] in W with its cross-products XX and Xy, and the residual
// e. A sweep sets e (by residual() or from its own mean), draws new weights
// from it (reweight) or sets w itself (cross), draws beta from the
// cross-products and the squared scale given beta.
struct tmixture {
    arma::mat W, XX;
    arma::vec w, Xy, e;

    tmixture(arma::uword n, arma::uword k);

    // e = y - X beta: the sweep's one product with the design.
    void residual(const arma::vec& y, const arma::mat& X, const arma::vec& beta);
    // New root weights from e at squared scale s2 with nu degrees of freedom
    // (lamresgen), then the cross-products of the reweighted [X, y].
    void reweight(const arma::mat& X, const arma::vec& y, double s2, double nu);
    // The cross-products of [X, y] reweighted by the current w.
    void cross(const arma::mat& X, const arma::vec& y);
    // beta from its normal full conditional given XX and Xy at squared scale
    // s2 (betadrawcross, with its ordinate at point under flag 1).
    arma::vec betadraw(double s2, const arma::vec& B0invb0, const arma::mat& B0inv,
                       const arma::vec& point, int flag, double& lnord) const;
    // The squared scale given beta under the prior IG(nu0/2, d0/2), from the
    // reweighted residual w % e after e = y - X beta, which leaves e for the
    // next weights; writes the posterior pair.
    double drawtau2(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double nu0,
                    double d0, double& nu1, double& d1);
    // The same from the residual of the reweighted data, W_y - W_X beta (a
    // second product with the design; e receives it).
    double drawtau2(const arma::vec& beta, double nu0, double d0, double& nu1, double& d1);
};

// The fixed cross-products of a regression of y on X, with which the error
// sum of squares of any coefficient vector costs O(k^2) instead of the
// n x k product of a residual. Around a reference point b near the
// least-squares fit (a ridge solution of the columns scaled to unit length),
// with e_b = y - X b and g = X'e_b, e'e = e_b'e_b - 2 d'g + d'X'X d for
// d = beta - b: terms that stay small or positive where beta is likely, so
// that none cancels. Holds references to X and y, which must outlive it.
struct regcross {
    const arma::mat& X;
    const arma::vec& y;
    arma::vec Xy;  // X'y
    arma::mat XX;  // X'X
    double yy;     // y'y
    arma::vec bref, gref;
    double eref;  // e_b'e_b

    regcross(const arma::mat& X, const arma::vec& y);
    // (y - X beta)'(y - X beta); formed from the residual itself where the
    // three terms cancel to fewer than ten digits (far from b, or at an
    // exact fit).
    double sse(const arma::vec& beta) const;
};

// The conjugate prior beta | s2 ~ N(b0, s2 B0inv^-1), s2 ~ IG(nu0/2, d0/2),
// with B0invb0 = B0inv b0. Refers to its vectors, which must outlive it.
struct conjprior {
    const arma::vec& b0;
    const arma::vec& B0invb0;
    const arma::mat& B0inv;
    double nu0, d0;
};

// The route of a joint conjugate draw whose scale keeps its digits as
// written: betas2reggen1_ itself (its inverse of P1 and that inverse's
// factor), or one factorisation of P1 in their place, the same draw to
// rounding.
enum class jointroute { exported, factor };

// The joint conjugate draw of betas2reggen1_ (one gamma variate, then k
// normals) from the cross-products of C (n observations, k coefficients)
// under the prior Q: s2 ~ IG((n + nu0)/2, scale), beta | s2 ~ N(b1, s2
// P1^-1), P1 = XX + B0inv, b1 = P1^-1 (Xy + B0invb0). Its scale, written
// (d0 + yy + b0'B0inv b0 - b1'P1 b1)/2, cancels where the fit is close
// beside a response and prior mean far from 0 (y + 1e8 with an intercept's
// prior mean of 1e8). Where it keeps fewer than six digits, b1 is formed
// from C's residual at its reference point and the scale from the residual
// and the prior's quadratic form at b1, (d0 + (y - X b1)'(y - X b1) +
// (b1 - b0)'B0inv (b1 - b0))/2, which it equals; the draw then comes from
// the one factorisation of P1 whatever the route. With flag 1 the record
// also holds pdfbstar and pdfs2star, the exact joint log ordinate at
// (betastar, s2star), from the same b1 and scale. Fails as betas2reggen1_
// does, before anything is drawn.
vekreg betas2drawcross(const regcross& C, int n, int k, const conjprior& Q, jointroute route,
                       const arma::vec& betastar, double s2star, int flag);

}  // namespace kv
