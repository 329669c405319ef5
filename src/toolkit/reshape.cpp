#include "toolkit/reshape.h"

#include <stdexcept>

arma::vec vecc_(const arma::vec& x) { return x; }
arma::vec vecc_(const arma::mat& X) { return arma::vectorise(X); }
arma::vec vecr_(const arma::mat& X) { return arma::vectorise(X.t()); }

namespace {
// A divisor below 1 has no matrix shape (and would divide by zero).
void check_divisor(int d, const char* message) {
    if (d <= 0) throw std::invalid_argument(message);
}
}  // namespace

arma::mat vectomatbycol_(const arma::vec& x, int r) {
    check_divisor(r, "vectomatbycol_(): the number of rows must be positive");
    const arma::uword rows = static_cast<arma::uword>(r);
    return arma::mat(x.memptr(), rows, x.n_elem / rows);
}

arma::mat vectomatbyrow_(const arma::vec& x, int c) {
    check_divisor(c, "vectomatbyrow_(): the number of columns must be positive");
    const arma::uword cols = static_cast<arma::uword>(c);
    return arma::mat(x.memptr(), cols, x.n_elem / cols).t();
}

// A negative k, a k of n or more, or an empty x makes a row range run
// backwards or past the end, which rows() rejects.
arma::vec lag_(const arma::vec& x, int k) {
    const arma::uword n = x.n_elem, s = static_cast<arma::uword>(k);
    arma::vec y(n, arma::fill::zeros);
    y.rows(s, n - 1) = x.rows(0, n - 1 - s);
    return y;
}

arma::mat lagmat_(const arma::mat& X, int k) {
    const arma::uword n = X.n_rows, s = static_cast<arma::uword>(k);
    arma::mat Y(n, X.n_cols, arma::fill::zeros);
    Y.rows(s, n - 1) = X.rows(0, n - 1 - s);
    return Y;
}

arma::vec diag_(const arma::mat& X) { return X.diag(); }

arma::mat diagrv_(arma::mat X, const arma::vec& d) {
    X.diag() = d;
    return X;
}

arma::cx_mat diagrv_(arma::cx_mat X, const arma::cx_vec& d) {
    X.diag() = d;
    return X;
}

arma::vec vecxtrct_(const arma::vec& x, const arma::Col<unsigned int>& idx) {
    arma::vec y(idx.n_elem);
    for (arma::uword i = 0; i < idx.n_elem; ++i) y(i) = x(idx(i));
    return y;
}

void vecinsrt_(arma::vec& x, const arma::vec& v, const arma::Col<unsigned int>& idx) {
    for (arma::uword i = 0; i < idx.n_elem; ++i) x(idx(i)) = v(i);
}
