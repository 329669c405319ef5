/*
 * Evaluates full conditionals and likelihoods for d correlated regressions on stacked data, where
 * d consecutive entries of y and rows of X belong to one observation. The coefficient updates add
 * up weighted cross-products block by block and join them to the prior precision; the W updates go
 * the other way and turn the residuals at a given beta into a d x d cross-product. No state is
 * kept between calls, so the caller has to pass in the current beta, W and weights. The draw of nu
 * evaluates the Student-t likelihood once per grid value.
 */
#include "param/sureupdates.h"

#include <stdexcept>

#include "distributions/distributions.h"
#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

namespace {

// A = sum w_i X_i' W X_i and a = sum w_i X_i' W y_i over the observation
// blocks, w_i = weight(i).
template <class Weight>
void blocksums(const arma::vec& y, int n, const arma::mat& X, int K, const arma::mat& W, int d,
               Weight weight, arma::mat& A, arma::vec& a) {
    const arma::uword Kb = static_cast<arma::uword>(K), db = static_cast<arma::uword>(d);
    A.zeros(Kb, Kb);
    a.zeros(Kb);
    for (int i = 0; i < n; ++i) {
        // With d = 3, observation i = 2 covers rows 6 to 8.
        const arma::uword first = static_cast<arma::uword>(i) * db, last = first + db - 1;
        const arma::mat Xi = X.rows(first, last);
        // Forming the weighted X_i' W once gives both sums the same weight. With n = 0 both stay
        // zero and the posterior reduces to the prior.
        const arma::mat Pi = weight(i) * (Xi.t() * W);
        A += Pi * Xi;
        a += Pi * y.rows(first, last);
    }
}

// B1inv = B0inv + A, b1 from the general solver, B1 its SPD inverse.
arma::mat blockposterior(const arma::mat& A, const arma::vec& a, const arma::mat& c,
                         const arma::mat& B0inv, arma::vec& b1, arma::mat& B1) {
    arma::mat B1inv = B0inv + A;
    // The mean is solved from the precision itself, so it does not pick up the rounding of the
    // explicit inverse B1.
    const arma::vec mean = arma::solve(B1inv, c + a);
    B1 = invpd_(B1inv);
    b1 = mean;
    return B1inv;
}

}  // namespace

arma::mat suremat_(const arma::mat& X, const arma::Col<int>& k) {
    const arma::uword n = X.n_rows, d = k.n_elem;
    const arma::uword K = static_cast<arma::uword>(arma::accu(k));
    arma::mat Xs(n * d, K, arma::fill::zeros);
    arma::uword c = 0;
    for (arma::uword j = 0; j < d; ++j) {
        const arma::uword kj = static_cast<arma::uword>(k(j));
        // The indices are unsigned: with kj = 0 and c = 0, or with n = 0, the upper bounds below
        // would wrap around to huge values. An equation without regressors therefore adds no
        // columns.
        if (kj > 0 && n > 0) {
            // Every d-th row starting at j: n = 3, d = 2, j = 1 gives rows 1, 3 and 5.
            const arma::uvec rows = arma::regspace<arma::uvec>(j, d, j + (n - 1) * d);
            Xs.submat(rows, arma::regspace<arma::uvec>(c, c + kj - 1)) = X.cols(c, c + kj - 1);
        }
        c += kj;
    }
    return Xs;
}

arma::mat multbpWsure_(const arma::rowvec& b, const arma::mat& W) {
    const arma::uword p = b.n_elem;
    // This test has to precede the division by p.
    if (p == 0) throw std::invalid_argument("multbpWsure_(): the row b is empty");
    const arma::uword a = W.n_rows / p;
    arma::mat out(a, W.n_cols, arma::fill::zeros);
    for (arma::uword i = 0; i < a; ++i) out.row(i) = b * W.rows(i * p, i * p + p - 1);
    return out;
}

arma::mat betasureupdate_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::mat& W,
                          int d, const arma::mat& c, const arma::mat& B0inv, arma::vec& b1,
                          arma::mat& B1) {
    if (d == 1) {
        // The detour through the variance can differ from W(0, 0) in the last bits, so shortening
        // it may change the results slightly.
        const double h = 1.0 / (1.0 / W(0, 0));
        arma::mat B1inv = B0inv + h * (X.t() * X);
        B1 = invpd_(B1inv);
        b1 = B1 * (c + h * (X.t() * y));
        return B1inv;
    }
    arma::mat A;
    arma::vec a;
    blocksums(y, n, X, K, W, d, [](int) { return 1.0; }, A, a);
    return blockposterior(A, a, c, B0inv, b1, B1);
}

arma::vec betasuregen_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::mat& W,
                       int d, const arma::mat& c, const arma::mat& B0inv, const arma::vec& point,
                       int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord) {
    B1inv = betasureupdate_(y, n, X, K, W, d, c, B0inv, b1, B1);
    const arma::vec draw = rndmvn1_(b1, B1inv);
    // The draw is made whatever the flag, and point is read only under flag 1, so it may be empty
    // otherwise.
    lnord = flag == 1 ? pdfmvn1_(point, b1, B1inv) : 0.0;
    return draw;
}

arma::mat ominvsureupdate_(const arma::vec& y, int n, const arma::mat& X, int /*K*/,
                           const arma::vec& beta, int d, double nu0, const arma::mat& R0inv,
                           double& nu1, arma::vec& s) {
    const arma::vec e = y - X * beta;
    arma::mat S;
    if (d == 1) {
        S = e.t() * e;
    } else {
        const arma::mat E = vectomatbycol_(e, d);
        // Residuals (1, 2, 3, 4) with d = 2 form the columns (1, 2) and (3, 4), so S has diagonal
        // 10 and 20 and off-diagonal 14.
        S = E * E.t();
    }
    const arma::mat R1 = invpd_(R0inv + S);
    // s describes the residuals alone; R0inv enters only the returned scale.
    s = vech_(S);
    nu1 = n + nu0;
    return R1;
}

double liksure_(const arma::vec& y, int n, int d, const arma::mat& X, const arma::vec& beta,
                const arma::mat& Omega) {
    const arma::vec e = y - X * beta;
    const arma::mat E = vectomatbycol_(e, d);
    // Summing the elementwise product gives the total of e_i' Omega^-1 e_i without building an n x
    // n matrix.
    const double Q = arma::accu(E % (invpd_(Omega) * E));
    const double L = lndet_(Omega);
    return -static_cast<double>(n * d) * 0.5 * kv::ln2pi - n * 0.5 * L - 0.5 * Q;
}

arma::mat betasuretupdate_(const arma::vec& y, int n, const arma::mat& X, int K,
                           const arma::mat& W, int d, const arma::vec& lam, const arma::mat& c,
                           const arma::mat& B0inv, arma::vec& b1, arma::mat& B1) {
    // lam holds root weights, so lam_i = 0.5 counts observation i as a quarter of one.
    const arma::vec w = lam % lam;
    arma::mat A;
    arma::vec a;
    blocksums(y, n, X, K, W, d, [&](int i) { return w(static_cast<arma::uword>(i)); }, A, a);
    return blockposterior(A, a, c, B0inv, b1, B1);
}

arma::mat ominvsuretupdate_(const arma::vec& y, int n, const arma::mat& X, int /*K*/,
                            const arma::vec& beta, int d, const arma::vec& lam, double nu0,
                            const arma::mat& R0inv, double& nu1, arma::vec& s) {
    const arma::vec e = y - X * beta;
    arma::mat T;
    if (d == 1) {
        T = lam.t() % e.t();
    } else {
        const arma::mat L = lam * arma::ones<arma::rowvec>(static_cast<arma::uword>(d));
        // Residuals are scaled by lam_i, not its square, because T T' squares the factor: lam_i =
        // 2 turns (1, 3) into (2, 6), which contributes 4, 12 and 36.
        T = vectomatbycol_(e, d) % L.t();
    }
    const arma::mat S = T * T.t();
    const arma::mat R1 = invpd_(R0inv + S);
    s = vech_(S);
    nu1 = n + nu0;
    return R1;
}

double liksuret_(const arma::vec& y, int /*n*/, int d, const arma::mat& X, const arma::vec& beta,
                 const arma::mat& P, double nu) {
    const arma::vec e = y - X * beta;
    const arma::mat E = vectomatbycol_(e, d);
    return arma::accu(pdfmvt1_(E, arma::mat(E.n_rows, E.n_cols, arma::fill::zeros), P, nu));
}

double nusuregen_(const arma::vec& y, int n, int d, const arma::mat& X, const arma::vec& beta,
                  const arma::mat& P, const arma::vec& grid, const arma::vec& prior,
                  arma::vec& prob) {
    arma::vec l(grid.n_elem);
    for (arma::uword g = 0; g < grid.n_elem; ++g) l(g) = liksuret_(y, n, d, X, beta, P, grid(g));
    // Subtracting the maximum keeps the exponentials from all underflowing: log likelihoods -1000
    // and -1001 give 1 and about 0.37 instead of two zeros. The prior needs one entry per grid
    // value but need not sum to one, since the next line normalises.
    arma::vec p = arma::exp(l - l.max()) % prior;
    p /= arma::accu(p);
    prob = p;
    return discret1_(grid, p, 1)(0);
}
