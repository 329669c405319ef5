/*
 * Small dense-algebra helpers in which positive-definite matrices are inverted with inv_sympd,
 * which throws when the inversion fails.
 */
#include "toolkit/linalg.h"

#include <limits>

double quadratic_(const arma::vec& x, const arma::vec& m, const arma::mat& A) {
    const arma::vec d = x - m;
    return arma::as_scalar(d.t() * A * d);
}

arma::mat mult_(const arma::mat& A, const arma::mat& B, const arma::mat& C) { return A * B * C; }
arma::mat mult_(const arma::mat& A, const arma::mat& B) { return A * B; }

// The determinant of R'R is the product of the squared diagonal entries, hence the factor 2: a
// diagonal of 2 and 3 gives 2(log 2 + log 3) = log 36.
double lndet1_(const arma::mat& R) { return 2.0 * arma::accu(arma::log(R.diag())); }

double lndet_(const arma::mat& A) {
    double value, sign;
    // The sign is dropped, so a determinant of -5 gives log 5.
    if (!arma::log_det(value, sign, A)) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

arma::mat invpd_(const arma::mat& A) { return arma::inv_sympd(A); }

arma::mat matinverse_(const arma::mat& A, const arma::mat& B, const arma::mat& C) {
    const arma::mat T = A * B;
    // the inverse is formed on its own: inside a product the library would
    // turn it into a solve
    const arma::mat Sinv = arma::inv_sympd(B.t() * T + C);
    // T' stands in for B'A, which holds only for a symmetric A.
    return A - T * Sinv * T.t();
}

arma::field<arma::vec> fieldBinvfieldb0(const arma::field<arma::mat>& Bf,
                                        const arma::field<arma::vec>& b0f) {
    arma::field<arma::vec> out(2, 2);
    for (arma::uword j = 0; j < 2; ++j)
        for (arma::uword i = 0; i < 2; ++i) {
            const arma::mat P = arma::inv_sympd(Bf(i, j));
            out(i, j) = P * b0f(i, j);
        }
    return out;
}

arma::vec ols_(const arma::vec& y, const arma::mat& X, double& s2, arma::vec& se) {
    const arma::vec b = arma::solve(X, y);
    const arma::vec e = y - X * b;
    // Computed in signed integers, as an unsigned difference would wrap with more columns than
    // rows. s2 needs n above k: at n = k the divisor is 0.
    const int df = static_cast<int>(X.n_rows) - static_cast<int>(X.n_cols);
    s2 = arma::as_scalar(e.t() * e) / static_cast<double>(df);
    const arma::mat V = arma::inv_sympd(X.t() * X);
    se = arma::sqrt(s2 * V.diag());
    return b;
}
