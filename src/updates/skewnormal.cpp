#include "updates/skewnormal.h"

#include "distributions/distributions.h"

double s2treggensn_(const arma::vec& y, int n, const arma::mat& X, const arma::vec& beta,
                    const arma::vec& z, double lam0, double g, double nu0, double d0, double& nu1,
                    double& d1) {
    nu1 = n + nu0;
    const arma::vec r = y - X * beta - z * lam0;
    const double rz = arma::dot(r, z);
    d1 = (arma::dot(r, r) + d0) - (g * rz * rz) / (g * arma::dot(z, z) + 1.0);
    return 0.5 * d1 / rndg_(0.5 * nu1);
}

arma::vec betareggensn_(const arma::vec& y, int /*n*/, const arma::mat& X, int k,
                        const arma::mat& P, const arma::vec& z, double lam0, double g, double s2,
                        const arma::vec& B0b0, const arma::mat& B0inv, const arma::vec& point,
                        int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord) {
    const arma::vec u = X.t() * z;
    const double l = g * arma::dot(z, z) + 1.0;
    const arma::mat A = P - (g * u * u.t()) / l;  // X'V^-1 X
    const double h = 1.0 / s2;
    B1inv = B0inv + A * h;
    B1 = arma::inv_sympd(B1inv);
    const arma::vec w = y - z * lam0;
    const arma::vec v = X.t() * w - u * (g * arma::dot(z, w) / l);  // X'V^-1 w
    b1 = B1 * (v * h + B0b0);
    const arma::mat R = arma::chol(B1);
    arma::vec beta = b1 + R.t() * rndn_(k, 1);
    lnord = flag == 1 ? pdfmvn1_(point, b1, B1inv) : 0.0;
    return beta;
}
