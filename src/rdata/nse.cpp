#include "rdata/nse.h"

#include <cmath>

#include "toolkit/constants.h"
#include "toolkit/reductions.h"

namespace {

// Long-run covariance of the row means of M over L lags: (G0 + S) / G with
// G0 = X X'/G and S = sum_i (1 - i/(L+1)) (Gi + Gi'), Gi = sum_t x_t x_{t-i}'/G,
// X the row-centred M. Writes the row means to m.
arma::mat longrun_cov(const arma::mat& M, int L, arma::vec& m) {
    const arma::uword K = M.n_rows, G = M.n_cols;
    const double dG = static_cast<double>(G);
    m = arma::mean(M, 1);
    const arma::mat X = M.each_col() - m;
    const arma::mat G0 = X * X.t() / dG;
    arma::mat S(K, K, arma::fill::zeros);
    for (int i = 1; i <= L; ++i) {
        const arma::mat Gi = X.submat(arma::span::all, arma::span(i, G - 1)) *
                             X.submat(arma::span::all, arma::span(0, G - 1 - i)).t() / dG;
        S += (1.0 - i / (L + 1.0)) * (Gi + Gi.t());
    }
    return (G0 + S) / dG;
}

double delta_se(const arma::vec& g, const arma::mat& Omega) {
    return std::sqrt(arma::as_scalar(g.t() * Omega * g));
}

}  // namespace

double margnse_(arma::mat M, int L) {
    arma::vec m;
    const arma::mat Omega = longrun_cov(M, L, m);
    return delta_se(1.0 / m, Omega);
}

double margmhnse_(arma::mat M, arma::Col<int> s, int L) {
    arma::vec m;
    const arma::mat Omega = longrun_cov(M, L, m);
    return delta_se(arma::conv_to<arma::vec>::from(s) % (1.0 / m), Omega);
}

arma::mat gibbsnw_(arma::mat X, int L, arma::vec& mean) { return longrun_cov(X, L, mean); }

namespace kv {

double boundednse(double logmarg, double bound, double nse) {
    return logmarg > bound ? arma::datum::inf : nse;
}

double logmargsum(double stated, std::initializer_list<double> terms) {
    double size = 0.0;
    for (double t : terms) size += std::fabs(t);
    // an infinite or NaN term keeps the IEEE result of the stated form
    if (size <= kv::cancelbound || !std::isfinite(size)) return stated;
    return kv::exactsum(terms);
}

}  // namespace kv
