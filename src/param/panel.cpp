#include "param/panel.h"

#include <algorithm>
#include <cmath>

#include "distributions/distributions.h"
#include "toolkit/toolkit.h"

namespace {

// Calls f(i, first, last) for the units i = 0 .. n-1 in order, unit i taking
// the rows first .. last. A T(i) below 1 gives a range that ends before it
// starts (or wraps past the end), which rows() then rejects.
template <class F>
void each_unit(int n, const arma::Col<int>& T, F f) {
    long long d = 0;
    for (int i = 0; i < n; ++i) {
        const long long t = T(static_cast<arma::uword>(i));
        f(static_cast<arma::uword>(i), static_cast<arma::uword>(d),
          static_cast<arma::uword>(d + t - 1));
        d += t;
    }
}

// sum over units of log N(y_i; X_i beta, P_i^-1) with P_i = matinverse3(T_i,
// s, W_i, D), s the error precision.
double panel_loglik(const arma::vec& y, int n, const arma::mat& X, const arma::mat& W,
                    const arma::Col<int>& T, const arma::vec& beta, double s, const arma::mat& D) {
    double sum = 0.0;
    each_unit(n, T, [&](arma::uword i, arma::uword a, arma::uword b) {
        const arma::vec yi = y.rows(a, b);
        const arma::mat Xi = X.rows(a, b), Wi = W.rows(a, b);
        const arma::mat Pi = matinverse3(T(i), s, Wi, D);
        sum += pdfmvn1_(yi, arma::vec(Xi * beta), Pi);
    });
    return sum;
}

// For a P that is exactly symmetric and positive definite: writes its upper
// Cholesky factor U (U'U = P) and x with P x = r from two triangular solves
// of U (no condition estimate: the factorisation accepted U), and returns
// true. Otherwise returns false and leaves the general solver, with its
// warnings and errors, to the caller.
bool spdsolve(const arma::mat& P, const arma::vec& r, arma::mat& U, arma::vec& x) {
    if (P.is_empty() || !P.is_square() || P.n_rows != r.n_elem || !P.is_symmetric() ||
        !P.is_finite() || !arma::chol(U, P))
        return false;
    constexpr auto fast = arma::solve_opts::fast;
    x = arma::solve(arma::trimatu(U), arma::solve(arma::trimatl(U.t()), r, fast), fast);
    return true;
}

}  // namespace

arma::mat matinverse3(int n, double s, const arma::mat& A, const arma::mat& B) {
    const arma::mat S = s * A;
    // the inverse is formed on its own: inside a product the library would
    // turn it into a solve
    const arma::mat Mi = arma::inv(B + A.t() * S);
    const arma::mat P = S * Mi * S.t();
    const arma::mat R = s * arma::eye(n, n) - P;
    return (R + R.t()) / 2.0;
}

double likpanelg(const arma::vec& y, int n, const arma::mat& X, int /*k*/, const arma::mat& W,
                 int /*q*/, const arma::Col<int>& T, const arma::vec& beta, double s2,
                 const arma::mat& D) {
    return panel_loglik(y, n, X, W, T, beta, 1.0 / s2, D);
}

double likpanelgformax(const arma::vec& theta, const arma::vec& y, int n, const arma::mat& X, int k,
                       const arma::mat& W, int q, const arma::Col<int>& T) {
    // k < 1, or q < 1 (no factor elements), leaves a row range that rows()
    // rejects
    const int nl = q > 0 ? q * (q + 1) / 2 : 0;
    const arma::uword kb = static_cast<arma::uword>(k);
    const arma::vec beta = theta.rows(0, static_cast<arma::uword>(k - 1));
    const double s2 = std::exp(theta(kb));
    const arma::mat L = xpndlowexp(theta.rows(kb + 1, static_cast<arma::uword>(k + nl)));
    const arma::mat D = arma::inv(L * L.t());
    return panel_loglik(y, n, X, W, T, beta, 1.0 / s2, D);
}

arma::mat betapanelupdate_(const arma::vec& y, int n, const arma::mat& X, int k, const arma::mat& W,
                           int /*q*/, const arma::Col<int>& T, double s2, const arma::mat& D,
                           const arma::mat& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                           arma::mat& /*unused*/) {
    const arma::uword kb = static_cast<arma::uword>(k);
    arma::mat S(kb, kb, arma::fill::zeros);
    arma::vec r(kb, arma::fill::zeros);
    each_unit(n, T, [&](arma::uword, arma::uword a, arma::uword b) {
        const arma::vec yi = y.rows(a, b);
        const arma::mat Xi = X.rows(a, b), Wi = W.rows(a, b);
        const arma::mat Ai = arma::eye(Wi.n_rows, Wi.n_rows) / s2;
        const arma::mat G = Xi.t() * matinverse_(Ai, Wi, D);
        S += G * Xi;
        r += G * yi;
    });
    arma::mat B1inv = B0inv + S;
    const arma::vec mean = arma::solve(B1inv, B0invb0 + r);
    b1 = mean;
    return B1inv;
}

arma::mat bipanelgen_(const arma::vec& y, int n, const arma::mat& X, int /*k*/, const arma::mat& W,
                      int q, const arma::Col<int>& T, const arma::vec& beta, double s2,
                      const arma::mat& D, arma::vec& Wb) {
    const double h = 1.0 / s2;
    const arma::vec e = y - X * beta;
    arma::mat B(static_cast<arma::uword>(q), static_cast<arma::uword>(std::max(n, 0)),
                arma::fill::zeros);
    // the rows are written into a copy, so that a failure at a later unit
    // leaves the caller's Wb as it was
    arma::vec fitted = Wb;
    arma::mat U;
    kv::rngscope scope;
    each_unit(n, T, [&](arma::uword i, arma::uword a, arma::uword b) {
        const arma::vec ei = e.rows(a, b);
        const arma::mat Wi = W.rows(a, b);
        const arma::mat Pi = D + h * (Wi.t() * Wi);
        const arma::vec ri = (Wi.t() * ei) * h;
        // the mean and the draw bhat + U^-1 z from one factor U of Pi; a Pi
        // that is not symmetric positive definite takes the general solve
        // and the draw's own factor, which raise their errors
        arma::vec bi;
        if (spdsolve(Pi, ri, U, bi))
            bi += arma::solve(arma::trimatu(U), rndn_(static_cast<int>(U.n_rows)),
                              arma::solve_opts::fast);
        else
            bi = rndmvn1_(arma::solve(Pi, ri), Pi);
        B.col(i) = bi;
        fitted.rows(a, b) = Wi * bi;
    });
    Wb = fitted;
    return B;
}
