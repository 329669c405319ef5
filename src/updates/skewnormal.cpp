/*
 * Samples the error scale and the coefficients of the skew-normal regression, working through z'z,
 * X'z and inner products so that no n x n matrix is stored. The two coefficient draws share
 * snprecision, which returns the posterior precision and fills the matching right-hand side; they
 * differ in how they factor it and in what they hand back.
 */
#include "updates/skewnormal.h"

#include "distributions/distributions.h"
#include "updates/crossdraws.h"

double s2treggensn_(const arma::vec& y, int n, const arma::mat& X, const arma::vec& beta,
                    const arma::vec& z, double lam0, double g, double nu0, double d0, double& nu1,
                    double& d1) {
    nu1 = n + nu0;
    const arma::vec r = y - X * beta - z * lam0;
    const double rz = arma::dot(r, z);
    // The subtracted term is the Sherman-Morrison correction. With r = (1, 1), z = (1, 0), g = 1
    // and d0 = 0 it gives 2 - 1/2 = 1.5, as does V = diag(2, 1) directly.
    d1 = (arma::dot(r, r) + d0) - (g * rz * rz) / (g * arma::dot(z, z) + 1.0);
    return 0.5 * d1 / rndg_(0.5 * nu1);
}

namespace {

// B1inv = B0inv + X'V^-1 X / s2 and the right-hand side X'V^-1 w / s2 + B0b0
// of betareggensn_.
arma::mat snprecision(const arma::vec& y, const arma::mat& X, const arma::mat& P,
                      const arma::vec& z, double lam0, double g, double s2,
                      const arma::vec& B0b0, const arma::mat& B0inv, arma::vec& rhs) {
    const arma::vec u = X.t() * z;
    const double l = g * arma::dot(z, z) + 1.0;
    const arma::mat A = P - (g * u * u.t()) / l;  // X'V^-1 X
    const double h = 1.0 / s2;
    const arma::vec w = y - z * lam0;
    const arma::vec v = X.t() * w - u * (g * arma::dot(z, w) / l);  // X'V^-1 w
    rhs = v * h + B0b0;
    return B0inv + A * h;
}

}  // namespace

arma::vec betareggensn_(const arma::vec& y, int /*n*/, const arma::mat& X, int k,
                        const arma::mat& P, const arma::vec& z, double lam0, double g, double s2,
                        const arma::vec& B0b0, const arma::mat& B0inv, const arma::vec& point,
                        int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord) {
    arma::vec rhs;
    B1inv = snprecision(y, X, P, z, lam0, g, s2, B0b0, B0inv, rhs);
    B1 = arma::inv_sympd(B1inv);
    b1 = B1 * rhs;
    // arma::chol returns the upper factor, so it is R.t() times standard normals that has
    // covariance B1; R itself would give the wrong covariance.
    const arma::mat R = arma::chol(B1);
    arma::vec beta = b1 + R.t() * rndn_(k, 1);
    // pdfmvn1_ receives the precision B1inv here, not B1.
    lnord = flag == 1 ? pdfmvn1_(point, b1, B1inv) : 0.0;
    return beta;
}

arma::vec kv::betadrawsn(const arma::vec& y, const arma::mat& X, int k, const arma::mat& P,
                         const arma::vec& z, double lam0, double g, double s2,
                         const arma::vec& B0b0, const arma::mat& B0inv, const arma::vec& point,
                         int flag, double& lnord) {
    arma::vec rhs;
    const arma::mat B1inv = snprecision(y, X, P, z, lam0, g, s2, B0b0, B0inv, rhs);
    return kv::covariancedraw(B1inv, rhs, k, point, flag, lnord);
}
