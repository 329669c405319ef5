#include "basis/knots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

namespace {

// The sorted observations in [lo, hi]: how many, the position of the first
// of them and the first position of their largest value.
struct stretch {
    long long count = 0;
    long long first = 0, top = 0;
};

stretch between(const arma::vec& xs, double lo, double hi) {
    const double* b = std::lower_bound(xs.begin(), xs.end(), lo);
    const double* e = std::upper_bound(b, xs.end(), hi);
    stretch s;
    s.count = e - b;
    s.first = b - xs.begin();
    if (s.count > 0) s.top = std::lower_bound(b, e, *(e - 1)) - xs.begin();
    return s;
}

// xs(i) with the matrix library's bounds check, for a signed i.
double at(const arma::vec& xs, long long i) {
    if (i < 0) throw std::out_of_range("Mat::operator(): index out of bounds");
    return xs(static_cast<arma::uword>(i));
}

// The knot of a thin stretch: the observation c + 1 places beyond its first
// one (upward) or before the first position of its largest one (downward).
// Past the data it is the extreme observation when clamp is set and an index
// error otherwise.
double movedup(const arma::vec& xs, const stretch& s, int c, bool clamp) {
    const long long i = s.first + c + 1, N = xs.n_elem;
    if (clamp) return i < N - 1 ? xs(i) : xs(N - 1);
    return at(xs, i);
}

double moveddown(const arma::vec& xs, const stretch& s, int c, bool clamp) {
    const long long i = s.top - c - 1;
    if (clamp) return i <= 0 ? xs(0) : xs(i);
    return at(xs, i);
}

// A walk of n steps from a toward the end b: every candidate carries the
// rounding of at most n additions of the step, each within eps max(|a|, |b|)
// once the step's own rounding is counted, so a candidate or knot this close
// to b is b (6 steps of 1/6 stop at 1 - 2^-53, not at 1). Relative to the
// ends, it holds for covariates on any scale.
double endtolerance(double a, double b, int n) {
    return 4.0 * n * std::numeric_limits<double>::epsilon() *
           std::max(std::abs(a), std::abs(b));
}

// How a segment walks: its step, the end it walks toward, the tolerance at
// that end, the minimum count, and whether a moved knot past the data is
// clamped onto the extreme observation (an index error otherwise).
struct walk {
    double step, end, tol;
    int c;
    bool clamp;
};

// One upward segment from the last knot: candidates last + step while they lie
// below the end by more than its tolerance; a stretch [last, candidate]
// holding more than c observations closes with its candidate, a thin one with
// its moved knot, an empty one is skipped. The walk also ends when the
// candidate no longer advances (a step lost to rounding) or a moved knot
// would repeat the last one: with the end beyond the data the last thin
// stretch would otherwise be placed forever. Returns the first candidate not
// below the end, or the end itself for a candidate within its tolerance.
double walkup(const arma::vec& xs, const walk& w, arma::vec& t, double& last) {
    double cand = last + w.step;
    while (w.end - cand > w.tol && cand > last) {
        const stretch s = between(xs, last, cand);
        if (s.count > w.c) {
            t = rbind_(t, cand);
            last = cand;
        } else if (s.count >= 1) {
            const double knot = movedup(xs, s, w.c, w.clamp);
            if (!(knot > last)) break;
            t = rbind_(t, knot);
            last = knot;
        } else {
            last = cand;
        }
        cand = last + w.step;
    }
    return cand < w.end && w.end - cand <= w.tol ? w.end : cand;
}

// The mirror image: candidates last - step while they lie above the end, on
// the stretches [candidate, last].
double walkdown(const arma::vec& xs, const walk& w, arma::vec& t, double& last) {
    double cand = last - w.step;
    while (cand - w.end > w.tol && cand < last) {
        const stretch s = between(xs, cand, last);
        if (s.count > w.c) {
            t = rbind_(t, cand);
            last = cand;
        } else if (s.count >= 1) {
            const double knot = moveddown(xs, s, w.c, w.clamp);
            if (!(knot < last)) break;
            t = rbind_(t, knot);
            last = knot;
        } else {
            last = cand;
        }
        cand = last - w.step;
    }
    return cand > w.end && cand - w.end <= w.tol ? w.end : cand;
}

double step(double a, double b, int n) {
    const arma::vec grid = seqav_(a, b, n);
    return grid(1) - grid(0);
}

// The grid of seqa1mixed0_ on sorted data. The last stretch [last, b] closes
// with b, or b replaces the last knot when it holds at most c observations;
// a last knot within rounding of b is b itself.
arma::vec upgrid(const arma::vec& xs, double a, double b, int n, int c) {
    const walk w{step(a, b, n), b, endtolerance(a, b, n), c, true};
    arma::vec t = {a};
    double last = a;
    walkup(xs, w, t, last);
    if (b - last > w.tol && between(xs, last, b).count > c)
        t = rbind_(t, b);
    else if (b > last)
        t(t.n_elem - 1) = b;
    return t;
}

// Its mirror image: from a down to b, the knots in the order placed.
arma::vec downgrid(const arma::vec& xs, double a, double b, int n, int c) {
    const walk w{step(b, a, n), b, endtolerance(a, b, n), c, true};
    arma::vec t = {a};
    double last = a;
    walkdown(xs, w, t, last);
    if (last - b > w.tol && between(xs, b, last).count > c)
        t = rbind_(t, b);
    else if (b < last)
        t(t.n_elem - 1) = b;
    return t;
}

// The fine segment and the coarse grid joined; the coarse grid's first knot
// is the fine segment's last.
arma::vec joinsegments(const arma::vec& fine, const arma::vec& coarse) {
    return arma::join_cols(fine, coarse.rows(1, coarse.n_elem - 1));
}

struct tworesolution {
    double a, w;
    int ncoarse, nfine, ccoarse, cfine;
};

arma::vec mixedup(const arma::vec& xs, double lo, double hi, const tworesolution& g) {
    arma::vec t = {g.a};
    double last = g.a;
    const double end = lo + g.w;
    const double cand =
        walkup(xs, {step(g.a, end, g.nfine), end, endtolerance(g.a, end, g.nfine), g.cfine, false},
               t, last);
    // the fine segment closes on its first candidate at or beyond its end (the
    // end itself for a candidate within rounding of it)
    const stretch s = between(xs, last, cand);
    if (s.count > g.cfine) {
        t = rbind_(t, cand);
        last = cand;
    } else if (s.count >= 1) {
        last = movedup(xs, s, g.cfine, false);
        t = rbind_(t, last);
    }
    return joinsegments(t, upgrid(xs, last, hi, g.ncoarse, g.ccoarse));
}

arma::vec mixeddown(const arma::vec& xs, double lo, double hi, const tworesolution& g) {
    arma::vec t = {g.a};
    double last = g.a;
    const double end = hi - g.w;
    const double cand = walkdown(
        xs, {step(end, g.a, g.nfine), end, endtolerance(g.a, end, g.nfine), g.cfine, false}, t,
        last);
    const stretch s = between(xs, cand, last);
    if (s.count > g.cfine) {
        t = rbind_(t, cand);
        last = cand;
    } else if (s.count >= 1) {
        last = moveddown(xs, s, g.cfine, false);
        t = rbind_(t, last);
    }
    return arma::flipud(joinsegments(t, downgrid(xs, last, lo, g.ncoarse, g.ccoarse)));
}

// Entries from..to of x (an empty or reversed range is the matrix library's
// range error).
arma::vec part(const arma::vec& x, long long from, long long to) {
    return x.rows(static_cast<arma::uword>(from), static_cast<arma::uword>(to));
}

}  // namespace

arma::vec seqa1mixed0_(arma::vec x, double a, double b, int n, int c) {
    return upgrid(arma::sort(x), a, b, n, c);
}

arma::vec seqa1mixed_(arma::vec x, double a, double w, int ncoarse, int nfine, int flag,
                      int ccoarse, int cfine) {
    const double hi = arma::max(x), lo = arma::min(x);
    const arma::vec xs = arma::sort(x);
    const tworesolution g{a, w, ncoarse, nfine, ccoarse, cfine};
    return flag != 0 ? mixedup(xs, lo, hi, g) : mixeddown(xs, lo, hi, g);
}

arma::vec seqa1mixed_(arma::vec x, double w, int ncoarse, int nfine, int flag, int ccoarse,
                      int cfine) {
    const double hi = arma::max(x), lo = arma::min(x);
    return seqa1mixed_(x, flag != 0 ? lo : hi, w, ncoarse, nfine, flag, ccoarse, cfine);
}

arma::vec seqa1_(double a, double b, double v, double s, int nmain, int npiece, int flag,
                 int mode) {
    if (s == 0) {
        const arma::vec P = seqav_(a, b, nmain);
        if (mode != 1) return P;
        return flag != 0 ? rbind_(v, part(P, 1, nmain - 1)) : rbind_(part(P, 0, nmain - 2), v);
    }
    if (flag != 0) {
        const arma::vec P = seqav_(a, a + s, npiece), Q = seqav_(a + s, b, nmain + 1);
        if (mode == 1) return rbind_(rbind_(v, part(P, 1, npiece - 1)), part(Q, 1, nmain));
        return rbind_(P, part(Q, 1, nmain));
    }
    const arma::vec P = seqav_(a, b - s, nmain + 1), Q = seqav_(b - s, b, npiece);
    if (mode == 1) return rbind_(rbind_(part(P, 0, nmain - 1), part(Q, 0, npiece - 2)), v);
    return rbind_(part(P, 0, nmain - 1), Q);
}

arma::vec seqa1q_(arma::vec x, double x0, int a, int flag) {
    const arma::vec q = quantile_(x, seqav_(0, 1, a - 1));
    return flag != 0 ? rbind_(x0, q) : rbind_(q, x0);
}

arma::vec makeK_(arma::vec x, double c, double d, int n, int e, int flag) {
    if (flag != 0) {
        const arma::vec xc = rbind_(c, x);
        const arma::vec q1 = quantile_(xc, seqav_(0, d, e + 1));
        return rbind_(q1, quantile_(xc, part(seqav_(d, 1, n), 1, n - 1)));
    }
    const arma::vec xc = rbind_(x, c);
    const arma::vec q1 = quantile_(xc, seqav_(0, d, n));
    return rbind_(q1, quantile_(xc, part(seqav_(d, 1, e + 1), 1, e)));
}
