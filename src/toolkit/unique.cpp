#include "toolkit/unique.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {
// The library's unique lets a NaN through when it is the only element; a
// NaN key is rejected whatever the length.
template <typename T1>
arma::Col<typename T1::elem_type> distinct(const T1& keys) {
    if (keys.has_nan()) throw std::logic_error("unique(): detected NaN");
    return arma::unique(keys);
}

// labels_i = 1 + the position of keys[i] among the ascending values u. Each
// key is read before its label is written.
template <typename T>
void label_keys(const arma::Col<T>& u, const T* keys, arma::uword n, arma::Col<int>& labels) {
    labels.set_size(n);
    for (arma::uword i = 0; i < n; ++i)
        labels(i) = static_cast<int>(std::lower_bound(u.begin(), u.end(), keys[i]) - u.begin()) + 1;
}

template <typename C>
void count_labels(const arma::Col<int>& labels, arma::uword K, arma::Col<C>& counts) {
    counts.zeros(K);
    for (arma::uword i = 0; i < labels.n_elem; ++i) counts(labels(i) - 1) += 1;
}

// Counts come from the labels, so x is no longer read once counts is
// written and may be the same object as either output.
template <typename T, typename C>
arma::Col<T> unique_labelled(const arma::Col<T>& x, arma::Col<C>& counts, arma::Col<int>& labels) {
    arma::Col<T> u = distinct(x);
    label_keys(u, x.memptr(), x.n_elem, labels);
    count_labels(labels, u.n_elem, counts);
    return u;
}
}  // namespace

arma::vec matuniq_(const arma::vec& x, arma::vec& counts, arma::Col<int>& labels) {
    return unique_labelled(x, counts, labels);
}
arma::vec matuniq_(const arma::vec& x, arma::Col<int>& counts, arma::Col<int>& labels) {
    return unique_labelled(x, counts, labels);
}
arma::Col<int> matuniq_(const arma::Col<int>& x, arma::vec& counts, arma::Col<int>& labels) {
    return unique_labelled(x, counts, labels);
}
arma::Col<int> matuniq_(const arma::Col<int>& x, arma::Col<int>& counts, arma::Col<int>& labels) {
    return unique_labelled(x, counts, labels);
}

arma::mat matuniqm_(const arma::mat& X, arma::vec& counts, arma::Col<int>& labels) {
    const arma::vec u = distinct(X.col(0));
    label_keys(u, X.colptr(0), X.n_rows, labels);
    count_labels(labels, u.n_elem, counts);
    arma::mat M(u.n_elem, X.n_cols, arma::fill::zeros);
    for (arma::uword i = 0; i < X.n_rows; ++i) M.row(labels(i) - 1) = X.row(i);
    return M;
}

arma::mat sortc_(const arma::mat& X, int c) {
    // c below 1 wraps to a position beyond every column, which col() rejects
    const arma::uword k = static_cast<arma::uword>(static_cast<std::int64_t>(c) - 1);
    const arma::vec sorted = arma::sort(X.col(k));
    arma::mat out = X.rows(arma::sort_index(X.col(k)));
    out.col(k) = sorted;
    return out;
}

arma::vec uniquec_(arma::vec x, arma::vec& counts, arma::vec& sorted,
                   arma::Col<unsigned int>& order) {
    sorted = arma::sort(x);
    order = arma::sort_index(x) + 1;
    arma::vec u(x.n_elem, arma::fill::zeros);
    arma::uword k = 0;
    u(0) = sorted(0);
    counts(0) = 1;
    for (arma::uword i = 1; i < x.n_elem; ++i) {
        if (sorted(i) != u(k)) {
            ++k;
            u(k) = sorted(i);
            counts(k) = 1;
        } else {
            counts(k) += 1;
        }
    }
    u.resize(k + 1);
    counts.resize(k + 1);
    return u;
}
