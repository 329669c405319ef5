/*
 * Measures how strongly a series depends on its own past: one loop pairs the series with its
 * shifted copy, and a passed-in function reduces each pairing to a number.
 */
#include "rdata/autocorr.h"

namespace {

// Entry l - 1 = lagged(x.rows(l, n - 1), x.rows(0, n - 1 - l)) for l = 1 ... L.
template <class F>
arma::vec each_lag(const arma::vec& x, int L, F lagged) {
    arma::vec out(L, arma::fill::zeros);
    const arma::uword n = x.n_elem;
    for (int l = 1; l <= L; ++l) {
        // With n = 5 and l = 2, y holds x2, x3, x4 and its partner x0, x1, x2, so n - l pairs
        // remain.
        const arma::vec y = x.rows(l, n - 1);
        out(l - 1) = lagged(y, arma::vec(x.rows(0, n - 1 - l)));
    }
    return out;
}

double correlation(const arma::vec& y, const arma::vec& z) { return arma::as_scalar(arma::cor(y, z)); }

double slope(const arma::vec& y, const arma::vec& z) {
    // The intercept column comes first, which makes element 1 of the solution the slope.
    const arma::mat Z = arma::join_rows(arma::vec(z.n_elem, arma::fill::ones), z);
    return arma::vec(arma::solve(Z, y))(1);
}

}  // namespace

arma::vec autocor_(arma::vec x, int L) { return each_lag(x, L, correlation); }

arma::mat gibbscor_(arma::mat X, int L) {
    arma::mat out(L, X.n_rows, arma::fill::zeros);
    for (arma::uword i = 0; i < X.n_rows; ++i) out.col(i) = autocor_(X.row(i).t(), L);
    return out;
}

arma::vec autocorr_(arma::vec x, int L) { return each_lag(x, L, slope); }

arma::mat autocorrm_(arma::mat X, int L) {
    arma::mat out(L, X.n_cols, arma::fill::zeros);
    for (arma::uword i = 0; i < X.n_cols; ++i) out.col(i) = autocorr_(X.col(i), L);
    return out;
}
