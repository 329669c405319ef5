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

// Sum-to-zero reduction: the eliminated ordinate's column is subtracted
// from the others.
arma::mat reduce(const arma::mat& F, int e) {
    const arma::uword S = F.n_cols;
    arma::mat R = e == 1 ? F.cols(1, S - 1) : F.cols(0, S - 2);
    R.each_col() -= F.col(e == 1 ? 0 : S - 1);
    return R;
}

}  // namespace

veksplinemakedat makesplinedat_(arma::vec x, arma::vec t, int c, int d, int e) {
    const arma::uword n = x.n_elem, S = t.n_elem;
    veksplinemakedat s;
    s.h = t;
    s.h.rows(1, S - 1) -= t.rows(0, S - 2);  // fewer than two knots fail here
    if (!t.is_finite() || arma::any(s.h.rows(1, S - 1) <= 0))
        throw std::invalid_argument("makesplinedat_(): knots must be finite and strictly increasing");
    const arma::vec& h = s.h;

    slopesystem(h, s.A, s.C);
    s.M = arma::solve(s.A, s.C);
    const arma::mat& M = s.M;

    // Each datum in [t(0), t(S-1)] lies in exactly one interval i, from t(i-1)
    // (included) to t(i) (excluded, except for the last one), and only the
    // two knots of that interval carry Hermite pieces. The bases
    // Phi + Psi M (and their derivatives) are therefore formed row by row
    // from the two rows of M involved.
    s.Phi.zeros(n, S);
    s.Psi.zeros(n, S);
    arma::mat B(n, S, arma::fill::zeros), dB(n, S, arma::fill::zeros),
        d2B(n, S, arma::fill::zeros);
    for (arma::uword r = 0; r < n; ++r) {
        const double v = x(r);
        if (!(v >= t(0) && v <= t(S - 1))) continue;
        arma::uword i = std::upper_bound(t.begin(), t.end(), v) - t.begin();
        if (i == S) i = S - 1;
        const double tl = t(i - 1), tr = t(i), H = h(i), a = v - tl, b = v - tr;
        const double H2 = H * H, H3 = H2 * H;
        // value, first and second derivative of the four pieces
        const double phil[3] = {2 / H3 * (a + H / 2) * b * b,
                                2 / H3 * (2 * (a + H / 2) * b + b * b),
                                4 / H3 * (3 * v - 2 * tr - tl + H / 2)};
        const double phir[3] = {-2 / H3 * a * a * (b - H / 2),
                                -2 / H3 * (2 * a * (b - H / 2) + a * a),
                                -4 / H3 * (3 * v - 2 * tl - tr - H / 2)};
        const double psil[3] = {a * b * b / H2, (2 * a * b + b * b) / H2,
                                2 / H2 * (3 * v - 2 * tr - tl)};
        const double psir[3] = {a * a * b / H2, (a * a + 2 * a * b) / H2,
                                2 / H2 * (3 * v - 2 * tl - tr)};
        s.Phi(r, i - 1) = phil[0];
        s.Phi(r, i) = phir[0];
        s.Psi(r, i - 1) = psil[0];
        s.Psi(r, i) = psir[0];
        arma::mat* out[3] = {&B, &dB, &d2B};
        for (int k = 0; k < 3; ++k) {
            arma::mat& F = *out[k];
            for (arma::uword j = 0; j < S; ++j)
                F.at(r, j) = psil[k] * M.at(i - 1, j) + psir[k] * M.at(i, j);
            F.at(r, i - 1) += phil[k];
            F.at(r, i) += phir[k];
        }
    }

    if (c == 1) {
        s.B = reduce(B, e);
        if (d == 1) s.B.insert_cols(0, arma::ones<arma::vec>(n));
        s.dB = reduce(dB, e);
        s.d2B = reduce(d2B, e);
        s.OUf = ouforward(S - 1, h, 1);
        s.OUb = oubackward(S - 1, h, 1);
    } else {
        s.B = std::move(B);
        s.dB = std::move(dB);
        s.d2B = std::move(d2B);
        s.OUf = ouforward(S, h, 0);
        s.OUb = oubackward(S, h, 0);
    }
    return s;
}
