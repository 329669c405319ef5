#include "updates/liktype.h"

#include <algorithm>
#include <cmath>

#include "distributions/distributions.h"

namespace {

using arma::field;
using arma::mat;
using arma::uword;
using arma::vec;

// The regression of one type in one cell: design, coefficients, variance.
struct typereg {
    const mat& D;
    const vec& b;
    double s2;
};

// log(pa exp(la) + pb exp(lb)), with the larger log density taken out so
// that two terms far below the range of exp still give their finite value.
// Infinite or NaN log densities take the direct form, which they decide.
double logmix(double pa, double la, double pb, double lb) {
    const double m = std::max(la, lb);
    if (!std::isfinite(m)) return std::log(pa * std::exp(la) + pb * std::exp(lb));
    return m + std::log(pa * std::exp(la - m) + pb * std::exp(lb - m));
}

// The cells in the order of summation, with the types they hold (tb = -1:
// one type only).
struct cell {
    uword r, c;
    int ta, tb;
};
const cell cells[] = {{0, 0, 0, 1}, {1, 0, 1, -1}, {0, 1, 2, -1}, {1, 1, 0, 2}};

// Sums term(pa, la_i, pb, lb_i) over the observations of every cell (pb and
// lb_i are 0 in single-type cells). reg(t, r, c) gives the regression of
// type t in cell (r, c); dens(y, mean, s2) the log densities of y.
template <class Reg, class Dens, class Term, class Single>
double celltotal(const field<vec>& y, const vec& p, Reg reg, Dens dens, Term term, Single single) {
    const auto logdens = [&](int t, const cell& k) {
        const typereg R = reg(t, k.r, k.c);
        return vec(dens(y(k.r, k.c), vec(R.D * R.b), R.s2));
    };
    double total = 0.0;
    for (const cell& k : cells) {
        double sum = 0.0;
        const vec la = logdens(k.ta, k);
        const double pa = p(k.ta);
        if (k.tb < 0) {
            for (uword i = 0; i < la.n_elem; ++i) sum += single(pa, la[i]);
        } else {
            const vec lb = logdens(k.tb, k);
            const double pb = p(k.tb);
            for (uword i = 0; i < la.n_elem; ++i) sum += term(pa, la[i], pb, lb[i]);
        }
        total += sum;
    }
    return total;
}

template <class Reg, class Dens>
double mixture(const field<vec>& y, const vec& p, Reg reg, Dens dens) {
    return celltotal(y, p, reg, dens, logmix,
                     [](double pt, double l) { return std::log(pt) + l; });
}

vec normal(const vec& y, const vec& m, double s2) { return pdfnor1_(y, m, s2); }

// Student-t log densities with squared scale s2 and nu degrees of freedom.
struct student {
    double nu;
    vec operator()(const vec& y, const vec& m, double s2) const { return pdft1vv_(y, m, s2, nu); }
};

// The regressions of liktyperdd_ (own11 false) and liktyperddh_ (own11
// true: type 0 in cell (1,1) takes the variance s2(1,1)).
auto rdd(const field<mat>& X, const field<mat>& W, const field<mat>& V, const field<vec>& b,
         const field<double>& s2, bool own11) {
    return [&X, &W, &V, &b, &s2, own11](int t, uword r, uword c) -> typereg {
        if (t == 0) return {X(r, c), b(0, 0), own11 && r == 1 ? s2(1, 1) : s2(0, 0)};
        if (t == 1) return {W(r, c), b(1, 0), s2(1, 0)};
        return {V(r, c), b(0, 1), s2(0, 1)};
    };
}

}  // namespace

double liktype_(const field<vec>& y, const field<mat>& X, const field<mat>& W, const field<vec>& b,
                const field<double>& s2, const vec& p) {
    const auto reg = [&](int t, uword r, uword c) -> typereg {
        if (t == 0) return {X(r, c), b(r, c), s2(r, c)};
        if (t == 1) return {W(r, c), b(1, 0), s2(1, 0)};
        return {W(r, c), b(0, 1), s2(0, 1)};
    };
    return celltotal(
        y, p, reg, normal,
        [](double pa, double la, double pb, double lb) { return pa * la + pb * lb; },
        [](double pt, double l) { return pt * l; });
}

double liktyperdd_(const field<vec>& y, const field<mat>& X, const field<mat>& W,
                   const field<mat>& V, const field<vec>& b, const field<double>& s2,
                   const vec& p) {
    return mixture(y, p, rdd(X, W, V, b, s2, false), normal);
}

double liktyperddh_(const field<vec>& y, const field<mat>& X, const field<mat>& W,
                    const field<mat>& V, const field<vec>& b, const field<double>& s2,
                    const vec& p) {
    return mixture(y, p, rdd(X, W, V, b, s2, true), normal);
}

double liktyperddr_(const field<vec>& y, const field<mat>& X, const field<mat>& W, const vec& beta,
                    const field<double>& s2, const vec& p) {
    const auto reg = [&](int t, uword r, uword c) -> typereg {
        if (t == 0) return {X(r, c), beta, s2(0, 0)};
        return {W(r, c), beta, t == 1 ? s2(1, 0) : s2(0, 1)};
    };
    return mixture(y, p, reg, normal);
}

double likttyperdd_(const field<vec>& y, const field<mat>& X, const field<mat>& W,
                    const field<mat>& V, const field<vec>& b, const field<double>& s2,
                    const vec& p, double nu) {
    return mixture(y, p, rdd(X, W, V, b, s2, false), student{nu});
}

double likttyperddh_(const field<vec>& y, const field<mat>& X, const field<mat>& W,
                     const field<mat>& V, const field<vec>& b, const field<double>& s2,
                     const vec& p, double nu) {
    return mixture(y, p, rdd(X, W, V, b, s2, true), student{nu});
}
