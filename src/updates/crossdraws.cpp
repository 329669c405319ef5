#include "updates/crossdraws.h"

#include <stdexcept>

#include "distributions/distributions.h"
#include "updates/betadraws.h"

arma::vec betadrawcross(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    arma::vec b1;
    arma::mat B1;
    const arma::mat B1inv = betaregupdate1_(Xy, n, XX, k, s2, B0invb0, B0inv, b1, B1);
    arma::vec draw = rndmvn1_(b1, B1inv);
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
    return draw;
}

arma::vec betadrawcross(const arma::vec& Xya, const arma::mat& XXa, double s2a,
                        const arma::vec& Xyb, const arma::mat& XXb, double s2b, int k,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double ha = 1.0 / s2a, hb = 1.0 / s2b;
    const arma::mat B1inv = ha * XXa + hb * XXb + B0inv;
    // one factorisation: R upper with R R' = B1inv, the Cholesky factor of
    // B1inv with rows and columns in reverse order; then chol(B1) = R^-1, so
    // b1 = R'^-1 R^-1 rhs and chol(B1)'z = R'^-1 z
    arma::mat C;
    if (!arma::chol(C, arma::flipud(arma::fliplr((B1inv + B1inv.t()) / 2.0))))
        throw std::runtime_error("inv_sympd(): matrix is singular or not positive definite");
    const arma::mat R = arma::flipud(arma::fliplr(C.t()));
    const arma::vec rhs = ha * Xya + hb * Xyb + B0invb0;
    const arma::vec b1 =
        arma::solve(arma::trimatl(R.t()), arma::solve(arma::trimatu(R), rhs));
    arma::vec draw = b1 + arma::solve(arma::trimatl(R.t()), rndn_(k));
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
    return draw;
}

void weightedcross(const arma::mat& X, const arma::vec& y, const arma::vec& w, arma::mat& W,
                   arma::mat& XX, arma::vec& Xy) {
    const arma::uword k = X.n_cols;
    for (arma::uword j = 0; j < k; ++j) W.col(j) = X.col(j) % w;
    W.col(k) = y % w;
    const arma::mat C = W.t() * W;  // one symmetric rank-n update
    XX = C.submat(0, 0, k - 1, k - 1);
    Xy = C.submat(0, k, k - 1, k);
}
