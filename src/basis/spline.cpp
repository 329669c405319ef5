#include "basis/spline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A m = C theta: continuity of the second derivative at the interior knots
// and a zero second derivative at both end knots.
void slopesystem(const arma::vec& h, arma::mat& A, arma::mat& C) {
    const arma::uword S = h.n_elem;
    A.zeros(S, S);
    C.zeros(S, S);
    A(0, 0) = 2;
    A(0, 1) = 1;
    A(S - 1, S - 2) = 1;
    A(S - 1, S - 1) = 2;
    C(0, 0) = -3 / h(1);
    C(0, 1) = 3 / h(1);
    C(S - 1, S - 2) = -3 / h(S - 1);
    C(S - 1, S - 1) = 3 / h(S - 1);
    for (arma::uword r = 1; r + 1 < S; ++r) {
        const double lam = h(r + 1) / (h(r) + h(r + 1));
        A(r, r - 1) = lam;
        A(r, r) = 2;
        A(r, r + 1) = 1 - lam;
        C(r, r - 1) = -3 * lam / h(r);
        C(r, r) = 3 * (lam / h(r) - (1 - lam) / h(r + 1));
        C(r, r + 1) = 3 * (1 - lam) / h(r + 1);
    }
}

// Forward O-U matrix of order q: unit rows 0 and 1; row r >= 2 is the
// standardised innovation of the AR(1) of first differences with spacing
// h(r), scaled by sqrt(h(r + shift)).
arma::mat ouforward(arma::uword q, const arma::vec& h, arma::uword shift) {
    arma::mat D(q, q, arma::fill::zeros);
    D(0, 0) = 1;
    D(1, 1) = 1;
    for (arma::uword r = 2; r < q; ++r) {
        const double s = std::sqrt(h(r + shift));
        D(r, r - 2) = (1 - h(r)) / s;
        D(r, r - 1) = (h(r) - 2) / s;
        D(r, r) = 1 / s;
    }
    return D;
}

// Backward O-U matrix of order q: unit rows q-2 and q-1; row i <= q-3 runs
// the same step from the last knot towards the first with spacing h(i + 1),
// scaled by sqrt(h(i + 1 - shift)). Row 0 always takes sqrt(h(1)): h(0) is
// the first knot, not a spacing.
arma::mat oubackward(arma::uword q, const arma::vec& h, arma::uword shift) {
    arma::mat D(q, q, arma::fill::zeros);
    D(q - 2, q - 2) = 1;
    D(q - 1, q - 1) = 1;
    for (arma::uword i = 0; i + 2 < q; ++i) {
        const double s = std::sqrt(h(i == 0 ? 1 : i + 1 - shift));
        D(i, i) = 1 / s;
        D(i, i + 1) = (h(i + 1) - 2) / s;
        D(i, i + 2) = (1 - h(i + 1)) / s;
    }
    return D;
}

// The Hermite pieces of one datum in interval i (i = 0: outside the knots,
// a row of zeros): value, first and second derivative of the pieces of the
// interval's left and right knot, and the basis values of the eliminated
// ordinate's column.
struct datum {
    arma::uword i = 0;
    double phil[3], phir[3], psil[3], psir[3], elim[3];
};

// Entry (r, j) of derivative order k of the full basis Phi + Psi M: only
// the two knots of the datum's interval carry pieces.
inline double fullentry(const datum& p, const arma::mat& M, arma::uword j, int k) {
    double f = p.psil[k] * M.at(p.i - 1, j) + p.psir[k] * M.at(p.i, j);
    if (j == p.i - 1) f += p.phil[k];
    if (j == p.i) f += p.phir[k];
    return f;
}

datum pieces(double v, const arma::vec& t, const arma::vec& h) {
    datum p;
    const arma::uword S = t.n_elem;
    if (!(v >= t(0) && v <= t(S - 1))) return p;
    arma::uword i = std::upper_bound(t.begin(), t.end(), v) - t.begin();
    if (i == S) i = S - 1;
    p.i = i;
    const double tl = t(i - 1), tr = t(i), H = h(i), a = v - tl, b = v - tr;
    const double H2 = H * H, H3 = H2 * H;
    p.phil[0] = 2 / H3 * (a + H / 2) * b * b;
    p.phil[1] = 2 / H3 * (2 * (a + H / 2) * b + b * b);
    p.phil[2] = 4 / H3 * (3 * v - 2 * tr - tl + H / 2);
    p.phir[0] = -2 / H3 * a * a * (b - H / 2);
    p.phir[1] = -2 / H3 * (2 * a * (b - H / 2) + a * a);
    p.phir[2] = -4 / H3 * (3 * v - 2 * tl - tr - H / 2);
    p.psil[0] = a * b * b / H2;
    p.psil[1] = (2 * a * b + b * b) / H2;
    p.psil[2] = 2 / H2 * (3 * v - 2 * tr - tl);
    p.psir[0] = a * a * b / H2;
    p.psir[1] = (a * a + 2 * a * b) / H2;
    p.psir[2] = 2 / H2 * (3 * v - 2 * tl - tr);
    return p;
}

// A basis to fill: derivative order k of Phi + Psi M into F, after `lead`
// leading columns (the ones column). Full: column j of the full basis.
// Reduced (the sum-to-zero reduction): that column minus the eliminated
// ordinate's column, for every other ordinate in order.
struct target {
    arma::mat* F;
    int k;
    arma::uword lead;
};

// Fills the targets and, when Phi and Psi are given, the value and slope
// pieces, in blocks of rows, so that every column is written in contiguous
// runs: one search of the knots per datum, and per entry two entries of M.
void fillbases(const arma::vec& x, const arma::vec& t, const arma::vec& h, const arma::mat& M,
               bool reduced, arma::uword elim, const target* T, int nt, arma::mat* Phi,
               arma::mat* Psi) {
    const arma::uword n = x.n_elem, S = t.n_elem, q = reduced ? S - 1 : S;
    constexpr arma::uword rows = 256;
    datum P[rows];
    for (arma::uword r0 = 0; r0 < n; r0 += rows) {
        const arma::uword nb = std::min(rows, n - r0);
        for (arma::uword b = 0; b < nb; ++b) {
            datum& p = P[b];
            p = pieces(x(r0 + b), t, h);
            if (p.i == 0) continue;
            if (reduced)
                for (int u = 0; u < nt; ++u) p.elim[T[u].k] = fullentry(p, M, elim, T[u].k);
            if (Phi) {
                Phi->at(r0 + b, p.i - 1) = p.phil[0];
                Phi->at(r0 + b, p.i) = p.phir[0];
                Psi->at(r0 + b, p.i - 1) = p.psil[0];
                Psi->at(r0 + b, p.i) = p.psir[0];
            }
        }
        for (int u = 0; u < nt; ++u) {
            const int k = T[u].k;
            for (arma::uword c = 0; c < q; ++c) {
                const arma::uword j = reduced && c >= elim ? c + 1 : c;
                double* col = T[u].F->colptr(T[u].lead + c) + r0;
                for (arma::uword b = 0; b < nb; ++b) {
                    const datum& p = P[b];
                    if (p.i == 0) {
                        col[b] = 0.0;
                        continue;
                    }
                    const double f = fullentry(p, M, j, k);
                    col[b] = reduced ? f - p.elim[k] : f;
                }
            }
        }
    }
}

// The knot spacings, the slope system and its map, checked knots.
void knotsystem(const arma::vec& t, veksplinemakedat& s) {
    const arma::uword S = t.n_elem;
    s.h = t;
    s.h.rows(1, S - 1) -= t.rows(0, S - 2);  // fewer than two knots fail here
    if (!t.is_finite() || arma::any(s.h.rows(1, S - 1) <= 0))
        throw std::invalid_argument("makesplinedat_(): knots must be finite and strictly increasing");
    slopesystem(s.h, s.A, s.C);
    s.M = arma::solve(s.A, s.C);
}

// The bases of x (derivative orders 0..K-1, into s.B, s.dB, s.d2B) with the
// O-U matrices; Phi and Psi as well when pieces is set.
void build(const arma::vec& x, const arma::vec& t, int c, int d, int e, int K, bool pieces,
           veksplinemakedat& s) {
    const arma::uword n = x.n_elem, S = t.n_elem;
    knotsystem(t, s);
    const bool reduced = c == 1;
    const arma::uword q = reduced ? S - 1 : S, lead = reduced && d == 1 ? 1 : 0;
    if (pieces) {
        s.Phi.zeros(n, S);
        s.Psi.zeros(n, S);
    }
    s.B.set_size(n, lead + q);
    if (lead == 1) s.B.col(0).ones();
    const target T[3] = {{&s.B, 0, lead}, {&s.dB, 1, 0}, {&s.d2B, 2, 0}};
    for (int k = 1; k < K; ++k) T[k].F->set_size(n, q);
    fillbases(x, t, s.h, s.M, reduced, reduced && e == 1 ? 0 : S - 1, T, K,
              pieces ? &s.Phi : nullptr, pieces ? &s.Psi : nullptr);
    s.OUf = reduced ? ouforward(S - 1, s.h, 1) : ouforward(S, s.h, 0);
    s.OUb = reduced ? oubackward(S - 1, s.h, 1) : oubackward(S, s.h, 0);
}

}  // namespace

veksplinemakedat makesplinedat_(arma::vec x, arma::vec t, int c, int d, int e) {
    veksplinemakedat s;
    build(x, t, c, d, e, 3, true, s);
    return s;
}

veksplinemakedat kv::splinebasis(const arma::vec& x, const arma::vec& t, int c, int d, int e) {
    veksplinemakedat s;
    build(x, t, c, d, e, 1, false, s);
    return s;
}
