#include "rdata/ghat.h"

namespace {

using arma::uword;

// The smooth part of the layout: with P the sum of the first m block sizes and
// k the sum of all, qs = q(m ...) and D = rows P ... k - 1 of draws.
uword smooth_blocks(const arma::Col<int>& q, uword m, const arma::mat& draws, arma::Col<int>& qs,
                    arma::mat& D) {
    int P = 0;
    for (uword i = 0; i < m; ++i) P += q(i);
    const int k = arma::accu(q);
    qs = q.rows(m, q.n_elem - 1);
    D = draws.rows(P, k - 1);
    return P;
}

// Mean and standard deviation of design(j, r, qs(j)) * beta over the columns
// of D, block j's coefficients at rows r ... r + qs(j) - 1, from the draws'
// mean mu_j and covariance C_j (divisor G): mean B_j mu_j, variance the
// diagonal of B_j C_j B_j'. The mean is a running mean, exact for a constant
// row, so a constant function has a zero covariance and sd 0; rounding can
// still put a variance a hair below 0, which is 0, not a NaN root.
// The kept draws of the smooth coefficients, G of them: rows(r, q) gives
// coefficients r ... r + q - 1, one row each, from D (one row per
// coefficient) or from X (one column per coefficient, the smooth ones from
// column P on).
struct coefrows {
    const arma::mat& D;
    uword G() const { return D.n_cols; }
    arma::mat rows(uword r, uword q) const { return D.rows(r, r + q - 1); }
};
struct coefcols {
    const arma::mat& X;
    uword P;
    uword G() const { return X.n_rows; }
    arma::mat rows(uword r, uword q) const { return X.cols(P + r, P + r + q - 1).t(); }
};

template <class Draws, class Design>
arma::mat accumulate(const Draws& D, const arma::Col<int>& qs, uword N, Design design,
                     arma::mat& gsd) {
    const uword G = D.G(), K = qs.n_elem;
    arma::mat ghat(N, K);
    gsd.set_size(N, K);
    if (G == 0) {
        ghat.fill(arma::datum::nan);
        gsd.fill(arma::datum::nan);
        return ghat;
    }
    uword r = 0;
    for (uword j = 0; j < K; ++j) {
        const uword qj = qs(j);
        const auto& Bj = design(j, r, qj);
        // a block of size 0 or a design of the wrong shape fails as its
        // product with the coefficients of one draw would
        arma::arma_check_bounds(qj == 0,
                                "Mat::operator(): indices out of bounds or incorrectly used");
        arma::arma_assert_mul_size(Bj.n_rows, Bj.n_cols, qj, 1, "matrix multiplication");
        arma::arma_assert_same_size(N, uword(1), Bj.n_rows, uword(1), "addition");
        arma::mat Dc = D.rows(r, qj);
        arma::vec mu(qj, arma::fill::zeros);
        for (uword t = 0; t < G; ++t) mu += (Dc.col(t) - mu) / static_cast<double>(t + 1);
        Dc.each_col() -= mu;
        const arma::mat C = Dc * Dc.t() / static_cast<double>(G);
        ghat.col(j) = Bj * mu;
        arma::vec var = arma::sum((Bj * C) % Bj, 1);
        var.transform([](double v) { return v < 0.0 ? 0.0 : v; });
        gsd.col(j) = arma::sqrt(var);
        r += qj;
    }
    return ghat;
}

// Cell variant: m parametric blocks, designs of cells top and bottom stacked.
arma::mat cell_ghat(const arma::field<arma::mat>& W, const arma::Col<int>& q,
                    const arma::mat& draws, uword m, uword top_r, uword top_c, uword bot_r,
                    uword bot_c, arma::mat& gsd) {
    arma::Col<int> qs;
    arma::mat D;
    const uword P = smooth_blocks(q, m, draws, qs, D);
    const arma::mat J = arma::join_cols(W(top_r, top_c), W(bot_r, bot_c));
    const arma::mat Z = J.cols(P, P + D.n_rows - 1);
    return accumulate(coefrows{D}, qs, Z.n_rows,
                      [&Z](uword, uword r, uword qj) { return Z.cols(r, r + qj - 1); }, gsd);
}

}  // namespace

arma::mat calculateghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws, int n,
                            arma::mat& gsd) {
    arma::Col<int> qs;
    arma::mat D;
    smooth_blocks(q, 1, draws, qs, D);
    return accumulate(coefrows{D}, qs, n,
                      [&W](uword j, uword, uword) -> const arma::mat& { return W(j + 1); }, gsd);
}

arma::mat calculateWcghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd) {
    return cell_ghat(W, q, draws, 3, 0, 0, 1, 1, gsd);
}

arma::mat calculateWnghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd) {
    return cell_ghat(W, q, draws, 2, 0, 0, 1, 0, gsd);
}

arma::mat calculateWnnozghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                 arma::mat& gsd) {
    return cell_ghat(W, q, draws, 1, 0, 0, 1, 0, gsd);
}

arma::mat calculateWaghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                              arma::mat& gsd) {
    return cell_ghat(W, q, draws, 2, 0, 1, 1, 1, gsd);
}

arma::mat calculateWanozghatgsd_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                 arma::mat& gsd) {
    return cell_ghat(W, q, draws, 1, 0, 1, 1, 1, gsd);
}

arma::mat calculateghatgsdycia_(arma::field<arma::mat> W, arma::Col<int> q, arma::mat draws,
                                arma::field<int> nn, int which, arma::mat& gsd) {
    arma::Col<int> qs;
    arma::mat D;
    smooth_blocks(q, 1, draws, qs, D);
    const uword na = nn(0, 0), nb = nn(1, 0);
    const uword lo = which == 1 ? 0 : na, N = which == 1 ? na : nb;
    return accumulate(coefrows{D}, qs, N,
                      [&W, lo, N](uword j, uword, uword) -> arma::mat {
                          return W(j + 1).rows(lo, lo + N - 1);
                      },
                      gsd);
}

namespace kv {

arma::mat ghatfromrows(const arma::field<arma::mat>& W, const arma::Col<int>& q,
                       const arma::mat& X, int n, arma::mat& gsd) {
    const arma::Col<int> qs = q.rows(1, q.n_elem - 1);
    return accumulate(coefcols{X, static_cast<uword>(q(0))}, qs, static_cast<uword>(n),
                      [&W](uword j, uword, uword) -> const arma::mat& { return W(j + 1); }, gsd);
}

}  // namespace kv
