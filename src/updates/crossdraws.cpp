#include "updates/crossdraws.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "distributions/distributions.h"
#include "toolkit/linalg.h"
#include "updates/betadraws.h"
#include "updates/scaledraws.h"

namespace kv {

namespace {

[[noreturn]] void notpositivedefinite() {
    throw std::runtime_error("inv_sympd(): matrix is singular or not positive definite");
}

// The size check of the sum A + B, with the matrix library's message.
void samesize(const arma::mat& A, const arma::mat& B) {
    arma::arma_assert_same_size(A.n_rows, A.n_cols, B.n_rows, B.n_cols, "addition");
}

// (P + P')/2 for the r x c matrix P(i, j) = entry(i, j), in one pass over
// the upper triangle (the same values as the matrix library's
// (P + P.t()) / 2.0, and its size check), with rows and columns in reverse
// order when reversed is set.
template <class Entry>
arma::mat symmetrised(arma::uword r, arma::uword c, Entry entry, bool reversed) {
    arma::arma_assert_same_size(r, c, c, r, "addition");
    const arma::uword k = r;
    arma::mat S(k, k, arma::fill::none);
    for (arma::uword j = 0; j < k; ++j)
        for (arma::uword i = 0; i <= j; ++i) {
            const double v = (entry(i, j) + entry(j, i)) / 2.0;
            const arma::uword a = reversed ? k - 1 - i : i, b = reversed ? k - 1 - j : j;
            S.at(a, b) = v;
            S.at(b, a) = v;
        }
    return S;
}

// P(i, j) = entry(i, j), for the ordinate.
template <class Entry>
arma::mat entries(arma::uword k, Entry entry) {
    arma::mat P(k, k, arma::fill::none);
    for (arma::uword j = 0; j < k; ++j)
        for (arma::uword i = 0; i < k; ++i) P.at(i, j) = entry(i, j);
    return P;
}

// R = J C' J and its transpose R' = J C J, J the reversal of order: the
// upper factor R of the precision whose rows and columns C factored in
// reverse order (R R' = P).
void reversedfactor(const arma::mat& C, arma::mat& R, arma::mat& Rt) {
    const arma::uword k = C.n_rows;
    R.set_size(k, k);
    Rt.set_size(k, k);
    for (arma::uword j = 0; j < k; ++j)
        for (arma::uword i = 0; i < k; ++i) {
            R.at(i, j) = C.at(k - 1 - j, k - 1 - i);
            Rt.at(i, j) = C.at(k - 1 - i, k - 1 - j);
        }
}

// The covariance-form draw of covariancedraw from the posterior precision
// P(i, j) = entry(i, j).
template <class Entry>
arma::vec reverseddraw(const arma::mat& shape, int k, Entry entry, const arma::vec& rhs,
                       const arma::vec& betastar, int flag, double& lnord) {
    arma::mat C = symmetrised(shape.n_rows, shape.n_cols, entry, true);
    if (!C.is_finite() || !arma::chol(C, C)) notpositivedefinite();
    arma::mat R, Rt;
    reversedfactor(C, R, Rt);
    arma::vec b1 = rhs;
    uppersolve(R, b1);
    lowersolve(Rt, b1);
    arma::vec draw = rndn_(k);
    lowersolve(Rt, draw);
    draw += b1;
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, entries(shape.n_rows, entry)) : 0.0;
    return draw;
}

// The precision-form draw of precisiondraw from the symmetrised precision S,
// which becomes the factor U.
arma::vec factordraw(arma::mat& S, const arma::vec& rhs, int k, arma::vec& b1) {
    if (!S.is_finite() || !arma::chol(S, S)) notpositivedefinite();
    const arma::mat L = S.t();
    b1 = rhs;
    lowersolve(L, b1);
    uppersolve(S, b1);
    arma::vec draw = rndn_(k);
    uppersolve(S, draw);
    draw += b1;
    return draw;
}

}  // namespace

arma::vec covariancedraw(const arma::mat& B1inv, const arma::vec& rhs, int k,
                         const arma::vec& betastar, int flag, double& lnord) {
    return reverseddraw(
        B1inv, k, [&](arma::uword i, arma::uword j) { return B1inv.at(i, j); }, rhs, betastar, flag,
        lnord);
}

arma::vec precisiondraw(const arma::mat& B1inv, const arma::vec& rhs, int k, arma::vec& b1,
                        arma::mat& U) {
    // upper U with U'U = B1inv, of the symmetrised matrix as the draw's own
    U = symmetrised(
        B1inv.n_rows, B1inv.n_cols, [&](arma::uword i, arma::uword j) { return B1inv.at(i, j); },
        false);
    return factordraw(U, rhs, k, b1);
}

arma::vec betadrawcross(const arma::vec& Xy, int /*n*/, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double h = 1.0 / s2;
    arma::vec b1;
    // B1inv = h XX + B0inv, entry by entry
    samesize(XX, B0inv);
    arma::mat U = symmetrised(
        XX.n_rows, XX.n_cols,
        [&](arma::uword i, arma::uword j) { return XX.at(i, j) * h + B0inv.at(i, j); }, false);
    arma::vec draw = factordraw(U, h * Xy + B0invb0, k, b1);
    lnord = flag == 1 ? pdfmvn1a_(betastar, b1, U) : 0.0;
    return draw;
}

arma::vec betadrawcrosscov(const arma::vec& Xy, const arma::mat& XX, int k, double s2,
                           const arma::vec& B0invb0, const arma::mat& B0inv,
                           const arma::vec& betastar, int flag, double& lnord) {
    const double h = 1.0 / s2;
    samesize(XX, B0inv);
    return reverseddraw(
        XX, k, [&](arma::uword i, arma::uword j) { return XX.at(i, j) * h + B0inv.at(i, j); },
        h * Xy + B0invb0, betastar, flag, lnord);
}

arma::vec betadrawcross(const arma::vec& Xya, const arma::mat& XXa, double s2a,
                        const arma::vec& Xyb, const arma::mat& XXb, double s2b, int k,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    const double ha = 1.0 / s2a, hb = 1.0 / s2b;
    samesize(XXa, XXb);
    samesize(XXa, B0inv);
    return reverseddraw(
        XXa, k,
        [&](arma::uword i, arma::uword j) {
            return (XXa.at(i, j) * ha + XXb.at(i, j) * hb) + B0inv.at(i, j);
        },
        ha * Xya + hb * Xyb + B0invb0, betastar, flag, lnord);
}

vekreg betas2drawcross(const regcross& C, int n, int k, const conjprior& Q, jointroute route,
                       const arma::vec& betastar, double s2star, int flag) {
    const auto exported = [&] {
        return betas2reggen1_(C.yy, C.Xy, n, C.XX, k, Q.b0, Q.B0invb0, Q.B0inv, Q.nu0, Q.d0,
                              betastar, s2star, flag);
    };
    samesize(C.XX, Q.B0inv);
    const arma::mat P1 = C.XX + Q.B0inv;
    arma::mat F = symmetrised(
        P1.n_rows, P1.n_cols, [&](arma::uword i, arma::uword j) { return P1.at(i, j); }, true);
    // a P1 that is not positive definite fails as the inverse and factor of
    // betas2reggen1_ do, before anything is drawn
    if (!F.is_finite() || !arma::chol(F, F)) return exported();
    arma::mat R, Rt;
    reversedfactor(F, R, Rt);
    const auto solve = [&](arma::vec v) {
        uppersolve(R, v);
        lowersolve(Rt, v);
        return v;
    };
    arma::vec b1 = solve(C.Xy + Q.B0invb0);
    const double q0 = arma::as_scalar(Q.b0.t() * Q.B0inv * Q.b0);
    const double q1 = arma::as_scalar(b1.t() * P1 * b1);
    const double shape = (n + Q.nu0) / 2.0;
    double scale = ((q0 - q1) + (Q.d0 + C.yy)) / 2.0;
    const bool kept = 2.0 * scale > 1e-6 * (std::abs(q0) + std::abs(q1) + Q.d0 + C.yy);
    if (!kept) {
        // P1 (b1 - b) = X'(y - X b) + B0inv (b0 - b) at C's reference point
        // b, whose residual is formed: no term is near the response's size
        b1 = C.bref + solve(C.gref + Q.B0inv * (Q.b0 - C.bref));
        const arma::vec u = b1 - Q.b0;
        scale = (Q.d0 + C.sse(b1) + arma::as_scalar(u.t() * Q.B0inv * u)) / 2.0;
    } else if (route == jointroute::exported) {
        return exported();
    }
    const double s2 = scale / rndg_(shape);
    vekreg out;
    arma::vec z = rndn_(k);
    lowersolve(Rt, z);
    z *= std::sqrt(s2);
    z += b1;
    out.betadraw = std::move(z);
    out.s2draw = s2;
    if (flag == 1) {
        out.pdfs2star = pdfig1_(s2star, shape, scale);
        out.pdfbstar = pdfmvn1_(betastar, b1, P1 / s2star);
    }
    return out;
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
    kv::residual(y, X, beta, e);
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
    kv::residual(W.col(k), W.head_cols(k), beta, e);
    return s2reggen_(e, static_cast<int>(W.n_rows), nu0, d0, nu1, d1);
}

}  // namespace kv
