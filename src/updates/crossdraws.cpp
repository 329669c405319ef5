#include "updates/crossdraws.h"

#include <cmath>
#include <stdexcept>

#include "distributions/distributions.h"
#include "updates/betadraws.h"
#include "updates/scaledraws.h"

namespace {

// A factor that the Cholesky accepted is solved without a condition estimate.
constexpr auto fast = arma::solve_opts::fast;

void notpositivedefinite() {
    throw std::runtime_error("inv_sympd(): matrix is singular or not positive definite");
}

}  // namespace

arma::vec covariancedraw(const arma::mat& B1inv, const arma::vec& rhs, int k,
                         const arma::vec& betastar, int flag, double& lnord) {
    arma::mat C;
    if (!B1inv.is_finite() ||
        !arma::chol(C, arma::flipud(arma::fliplr((B1inv + B1inv.t()) / 2.0))))
        notpositivedefinite();
    const arma::mat R = arma::flipud(arma::fliplr(C.t()));
    const arma::vec b1 =
        arma::solve(arma::trimatl(R.t()), arma::solve(arma::trimatu(R), rhs, fast), fast);
    arma::vec draw = b1 + arma::solve(arma::trimatl(R.t()), rndn_(k), fast);
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
    return draw;
}

arma::vec precisiondraw(const arma::mat& B1inv, const arma::vec& rhs, int k, arma::vec& b1,
                        arma::mat& U) {
    // upper U with U'U = B1inv, of the symmetrised matrix as the draw's own
    if (!B1inv.is_finite() || !arma::chol(U, (B1inv + B1inv.t()) / 2.0)) notpositivedefinite();
    b1 = arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), rhs, fast), fast);
    return b1 + arma::solve(arma::trimatu(U), rndn_(k), fast);
}

arma::vec betadrawcross(const arma::vec& Xy, int /*n*/, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double h = 1.0 / s2;
    arma::vec b1;
    arma::mat U;
    arma::vec draw = precisiondraw(h * XX + B0inv, h * Xy + B0invb0, k, b1, U);
    lnord = flag == 1 ? pdfmvn1a_(betastar, b1, U) : 0.0;
    return draw;
}

arma::vec betadrawcrosscov(const arma::vec& Xy, const arma::mat& XX, int k, double s2,
                           const arma::vec& B0invb0, const arma::mat& B0inv,
                           const arma::vec& betastar, int flag, double& lnord) {
    const double h = 1.0 / s2;
    return covariancedraw(h * XX + B0inv, h * Xy + B0invb0, k, betastar, flag, lnord);
}

arma::vec betadrawcross(const arma::vec& Xya, const arma::mat& XXa, double s2a,
                        const arma::vec& Xyb, const arma::mat& XXb, double s2b, int k,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double ha = 1.0 / s2a, hb = 1.0 / s2b;
    return covariancedraw(ha * XXa + hb * XXb + B0inv, ha * Xya + hb * Xyb + B0invb0, k,
                          betastar, flag, lnord);
}

regcross::regcross(const arma::mat& X, const arma::vec& y)
    : X(X), y(y), Xy(X.t() * y), XX(X.t() * X), yy(arma::dot(y, y)) {
    // the least-squares fit of the columns scaled to unit length, with a
    // ridge of 1e-10 that keeps a design of deficient rank solvable; scaled,
    // a covariate on a large range does not swamp the others
    arma::vec s = arma::sqrt(XX.diag());
    s.transform([](double v) { return v > 0.0 && std::isfinite(v) ? 1.0 / v : 1.0; });
    arma::mat A = XX % (s * s.t());
    A.diag() += 1e-10;
    arma::mat U;
    if (arma::chol(U, A))
        bref = s % arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), s % Xy));
    else
        bref.zeros(X.n_cols);
    arma::vec e;
    residual(y, X, bref, e);
    gref = X.t() * e;
    eref = arma::dot(e, e);
}

double regcross::sse(const arma::vec& beta) const {
    const arma::vec d = beta - bref;
    const double g = 2.0 * arma::dot(d, gref), h = arma::dot(d, XX * d);
    const double q = eref - g + h;
    // the three terms cancel to fewer than ten digits only far from the
    // reference point, or at an exact fit: there the residual is formed
    if (q > 1e-6 * (eref + std::abs(g) + h)) return q;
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

tmixture::tmixture(arma::uword n, arma::uword k) : W(n, k + 1) {}

void tmixture::residual(const arma::vec& y, const arma::mat& X, const arma::vec& beta) {
    ::residual(y, X, beta, e);
}

void tmixture::reweight(const arma::mat& X, const arma::vec& y, double s2, double nu) {
    w = lamresgen(e, static_cast<int>(W.n_rows), s2, nu);
    cross(X, y);
}

void tmixture::cross(const arma::mat& X, const arma::vec& y) { weightedcross(X, y, w, W, XX, Xy); }

arma::vec tmixture::betadraw(double s2, const arma::vec& B0invb0, const arma::mat& B0inv,
                             const arma::vec& point, int flag, double& lnord) const {
    return betadrawcross(Xy, static_cast<int>(W.n_rows), XX, static_cast<int>(XX.n_cols), s2,
                         B0invb0, B0inv, point, flag, lnord);
}

double tmixture::drawtau2(const arma::vec& y, const arma::mat& X, const arma::vec& beta,
                          double nu0, double d0, double& nu1, double& d1) {
    residual(y, X, beta);
    return s2gensse(arma::accu(arma::square(w % e)), static_cast<int>(W.n_rows), nu0, d0, nu1,
                    d1);
}

double tmixture::drawtau2(const arma::vec& beta, double nu0, double d0, double& nu1,
                          double& d1) {
    const arma::uword k = W.n_cols - 1;
    ::residual(W.col(k), W.head_cols(k), beta, e);
    return s2reggen_(e, static_cast<int>(W.n_rows), nu0, d0, nu1, d1);
}
