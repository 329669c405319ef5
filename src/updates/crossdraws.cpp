#include "updates/crossdraws.h"

#include <stdexcept>

#include "distributions/distributions.h"
#include "updates/betadraws.h"

arma::vec betadrawcross(const arma::vec& Xy, int /*n*/, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double h = 1.0 / s2;
    const arma::mat B1inv = h * XX + B0inv;
    const arma::vec rhs = h * Xy + B0invb0;
    // upper U with U'U = B1inv, of the symmetrised matrix as the draw's own
    arma::mat U;
    if (!B1inv.is_finite() || !arma::chol(U, (B1inv + B1inv.t()) / 2.0))
        throw std::runtime_error("inv_sympd(): matrix is singular or not positive definite");
    const arma::vec b1 = arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), rhs));
    arma::vec draw = b1 + arma::solve(arma::trimatu(U), rndn_(k));
    lnord = flag == 1 ? pdfmvn1a_(betastar, b1, U) : 0.0;
    return draw;
}

regcross::regcross(const arma::mat& X, const arma::vec& y)
    : X(X), y(y), Xy(X.t() * y), XX(X.t() * X), yy(arma::dot(y, y)) {
    // a ridge of 1e-10 of the mean diagonal keeps a rank-deficient X solvable
    const double scale = XX.is_empty() ? 0.0 : arma::mean(XX.diag());
    arma::mat A = XX;
    A.diag() += scale > 0.0 ? 1e-10 * scale : 1e-10;
    arma::mat U;
    if (arma::chol(U, A))
        bref = arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), Xy));
    else
        bref.zeros(X.n_cols);
    arma::vec e;
    residual(y, X, bref, e);
    gref = X.t() * e;
    eref = arma::dot(e, e);
}

double regcross::sse(const arma::vec& beta) const {
    const arma::vec d = beta - bref;
    const double q = eref - 2.0 * arma::dot(d, gref) + arma::dot(d, XX * d);
    if (q > 0.0) return q;
    arma::vec e;
    residual(y, X, beta, e);
    return arma::dot(e, e);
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
