/*
 * Converts between a square matrix and its row-packed lower triangle. Both directions start row i
 * at offset i(i+1)/2, so unpacking restores what was packed; the symmetric and exponential forms
 * build on the plain unpacking.
 */
#include "toolkit/packed.h"

#include <cmath>

arma::vec vech_(const arma::mat& X) {
    const arma::uword k = X.n_rows;
    arma::vec v(k * (k + 1) / 2);
    v(0) = X(0, 0);
    for (arma::uword i = 1; i < k; ++i) {
        const arma::uword s = i * (i + 1) / 2;
        v.subvec(s, s + i) = X(i, arma::span(0, i)).t();
    }
    return v;
}

arma::mat xpndlow_(const arma::vec& v) {
    const double m = static_cast<double>(v.n_elem);
    // Solves k(k+1)/2 = m for k and truncates: m = 6 gives (7 - 1)/2 = 3, and m = 7 gives 3.27,
    // also 3.
    const arma::uword k = static_cast<arma::uword>((std::sqrt(8.0 * m + 1.0) - 1.0) / 2.0);
    arma::mat L(k, k, arma::fill::zeros);
    L(0, 0) = v(0);
    for (arma::uword i = 1; i < k; ++i) {
        const arma::uword s = i * (i + 1) / 2;
        L(i, arma::span(0, i)) = v.subvec(s, s + i).t();
    }
    return L;
}

arma::mat xpnd_(const arma::vec& v) {
    const arma::mat L = xpndlow_(v);
    arma::mat S = L + L.t();
    // L + L' holds the diagonal twice, so it is put back from L.
    S.diag() = L.diag();
    return S;
}

arma::mat xpndlowexp(const arma::vec& v) {
    arma::mat L = xpndlow_(v);
    L.diag() = arma::exp(L.diag());
    return L;
}
