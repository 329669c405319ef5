#include "distributions/discrete.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "distributions/rngscope.h"
#include "distributions/uniform.h"
#include "toolkit/toolkit.h"

namespace {

// The 0-based category that u hits under the running sums of w(0), ...,
// w(K - 1), read in index order; -1 when none. A sum short of 1 by no more
// than the rounding of K terms counts as 1, so that weights meant to be
// normalised never leave a gap without a category.
template <class W>
long long category(W w, arma::uword K, double u) {
    double c = 0.0;
    long long last = -1;
    for (arma::uword j = 0; j < K; ++j) {
        const double wj = w(j);
        c += wj;
        if (u < c) return static_cast<long long>(j);
        if (wj > 0.0) last = static_cast<long long>(j);
    }
    return c >= 1.0 - K * DBL_EPSILON ? last : -1;
}

// ceil(n u) - 1 for a uniform u: a position uniform on 0..n-1 (wrapping
// to an invalid one for n = 0).
arma::uword position(arma::uword n) {
    return static_cast<arma::uword>(static_cast<long long>(std::ceil(n * rndu_())) - 1);
}

// n draws of value(j) for the category j hit under the weights w; 0 where
// none is hit.
template <class W, class V>
arma::vec draws(W w, arma::uword K, int n, V value) {
    arma::vec out(n, arma::fill::zeros);
    for (int i = 0; i < n; ++i) {
        const long long j = category(w, K, rndu_());
        if (j >= 0) out(i) = value(static_cast<arma::uword>(j));
    }
    return out;
}

// One draw per column i of P: value(j, i) for the category j hit.
template <class V>
arma::vec column_draws(const arma::mat& P, V value) {
    arma::vec out(P.n_cols, arma::fill::zeros);
    for (arma::uword i = 0; i < P.n_cols; ++i) {
        const long long j = category([&P, i](arma::uword r) { return P(r, i); }, P.n_rows, rndu_());
        if (j >= 0) out(i) = value(static_cast<arma::uword>(j), i);
    }
    return out;
}

arma::uword count(int K) { return K > 0 ? static_cast<arma::uword>(K) : 0; }

template <class T>
arma::Col<T> without_replacement(arma::Col<T> w, int m) {
    const arma::uword n = w.n_elem;
    arma::Col<T> out(m, arma::fill::zeros);
    for (int i = 0; i < m; ++i) {
        const arma::uword k = position(n - i);
        out.row(i) = w.row(k);
        w.shed_row(k);
    }
    return out;
}

arma::field<arma::Col<unsigned int>> blocks(int k, double p, bool ascending) {
    std::vector<arma::uword> starts{0};
    for (int j = 1; j < k; ++j)
        if (p > rndu_()) starts.push_back(j);
    const arma::Col<unsigned int> perm = rndper_(seqai_(0, 1, k));
    starts.push_back(count(k));
    arma::field<arma::Col<unsigned int>> out(1, starts.size() - 1);
    for (arma::uword b = 0; b + 1 < starts.size(); ++b) {
        out(0, b) = perm.rows(starts[b], starts[b + 1] - 1);
        if (ascending) out(0, b) = arma::sort(out(0, b));
    }
    return out;
}

}  // namespace

int discret1_(const arma::Col<int>& x, const arma::vec& p) {
    const double u = rndu_();
    const long long j = category([&p](arma::uword i) { return p(i); }, x.n_elem, u);
    return j >= 0 ? x(static_cast<arma::uword>(j)) : 0;
}

arma::vec discret1_(const arma::vec& x, const arma::vec& p, int n) {
    return draws([&p](arma::uword i) { return p(i); }, x.n_elem, n,
                 [&x](arma::uword j) { return x(j); });
}

arma::vec discret3_(const arma::vec& x, const arma::vec& p, int n) {
    return draws([&p](arma::uword i) { return p(i); }, p.n_elem, n,
                 [&x](arma::uword j) { return x(j); });
}

arma::mat discret3_(const arma::mat& X, const arma::vec& p, int n) {
    arma::mat out(n, X.n_cols, arma::fill::zeros);
    for (int i = 0; i < n; ++i) {
        const long long j = category([&p](arma::uword r) { return p(r); }, p.n_elem, rndu_());
        if (j >= 0) out.row(i) = X.row(static_cast<arma::uword>(j));
    }
    return out;
}

arma::vec discret1_(const arma::vec& x, int n) {
    const double w = 1.0 / x.n_elem;
    return draws([w](arma::uword) { return w; }, x.n_elem, n, [&x](arma::uword j) { return x(j); });
}

arma::Col<int> discrete1_(int K, int n) {
    const double w = 1.0 / K;
    return arma::conv_to<arma::Col<int>>::from(
        draws([w](arma::uword) { return w; }, count(K), n, [](arma::uword j) { return j + 1.0; }));
}

arma::vec discret3_(const arma::mat& P) {
    return column_draws(P, [](arma::uword j, arma::uword) { return j + 1.0; });
}

arma::vec discret3_(const arma::mat& V, const arma::mat& P) {
    return column_draws(P, [&V](arma::uword j, arma::uword i) { return V(j, i); });
}

int discret1rcpp_(Rcpp::IntegerVector x, arma::vec p) {
    kv::rngscope scope;
    const Rcpp::NumericVector prob(p.begin(), p.end());
    return Rcpp::sample(x, 1, true, prob)[0];
}

arma::Col<unsigned int> rndper_(arma::Col<unsigned int> v) {
    for (arma::uword i = v.n_elem; i >= 2; --i) v.swap_rows(position(i), i - 1);
    return v;
}

arma::mat rndper_(const arma::mat& X) {
    const int r = static_cast<int>(X.n_rows);
    arma::mat J = arma::join_rows(seqav_(1.0, r, r), X);
    for (int i = r - 1; i >= 0; --i) J.swap_rows(position(i + 1), i);
    return J;
}

arma::Col<int> rndintwr_(const arma::Col<int>& v, int m) { return without_replacement(v, m); }
arma::Col<unsigned int> rndintwr_(const arma::Col<unsigned int>& v, int m) {
    return without_replacement(v, m);
}

arma::field<arma::Col<unsigned int>> rndblocks_(int k, double p) { return blocks(k, p, true); }
arma::field<arma::Col<unsigned int>> rndblock_(int k, double p) { return blocks(k, p, false); }
