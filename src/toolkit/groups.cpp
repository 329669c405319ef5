/*
 * Converts between observations listed by group and observations stacked group after group. The
 * row ranges made from a field of positions tell xpnd_ where each group's value goes, and the
 * gathering function stacks elements in that same order, so results built from one field line up
 * row by row.
 */
#include "toolkit/groups.h"

#include <cstdint>

arma::Mat<int> grouplowupprowind(const arma::field<arma::Col<unsigned int>>& F) {
    arma::Mat<int> I(F.n_rows, 2);
    int s = 0;
    for (arma::uword g = 0; g < F.n_rows; ++g) {
        const int n = static_cast<int>(F(g, 0).n_elem);
        I(g, 0) = s;
        // Lengths 2, 0 and 3 give (0, 1), (2, 1) and (2, 4).
        I(g, 1) = s + n - 1;
        s += n;
    }
    return I;
}

arma::vec xpnd_(const arma::vec& v, const arma::Mat<int>& I) {
    const arma::uword G = v.n_elem;
    (void)I.col(1);  // I needs its column of last rows
    // a last row below -1 gives no observations rather than a negative length
    const std::int64_t n = static_cast<std::int64_t>(I(G - 1, 1)) + 1;
    arma::vec y(n > 0 ? static_cast<arma::uword>(n) : 0, arma::fill::zeros);
    for (arma::uword g = 0; g < G; ++g)
        y.rows(static_cast<arma::uword>(I(g, 0)), static_cast<arma::uword>(I(g, 1))).fill(v(g));
    return y;
}

arma::vec sortandrbindgivenuvecfield_(const arma::vec& x,
                                      const arma::field<arma::Col<unsigned int>>& F) {
    arma::uword n = 0;
    for (arma::uword g = 0; g < F.n_rows; ++g) n += F(g, 0).n_elem;
    arma::vec y(n);
    arma::uword s = 0;
    for (arma::uword g = 0; g < F.n_rows; ++g) {
        const arma::Col<unsigned int>& p = F(g, 0);
        // An empty group has no valid end index: at s = 0 the end would wrap below zero.
        if (p.n_elem == 0) continue;
        y.subvec(s, s + p.n_elem - 1) = x.elem(p);
        s += p.n_elem;
    }
    return y;
}
