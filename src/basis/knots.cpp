#include "basis/knots.h"

#include <algorithm>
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

// One upward segment from the last knot: candidates last + step while they lie
// below end; a stretch [last, candidate] holding more than c observations
// closes with its candidate, a thin one with its moved knot, an empty one is
// skipped. The walk also ends when the candidate no longer advances (a step
// lost to rounding) or a moved knot would repeat the last one: with the end
// beyond the data the last thin stretch would otherwise be placed forever.
// Returns the first candidate not below end.
double walkup(const arma::vec& xs, double step, double end, int c, bool clamp, arma::vec& t,
              double& last) {
    double cand = last + step;
    while (end > cand && cand > last) {
        const stretch s = between(xs, last, cand);
        if (s.count > c) {
            t = rbind_(t, cand);
            last = cand;
        } else if (s.count >= 1) {
            const double knot = movedup(xs, s, c, clamp);
            if (!(knot > last)) break;
            t = rbind_(t, knot);
            last = knot;
        } else {
            last = cand;
        }
        cand = last + step;
    }
    return cand;
}

// The mirror image: candidates last - step while they lie above end, on the
// stretches [candidate, last].
double walkdown(const arma::vec& xs, double step, double end, int c, bool clamp, arma::vec& t,
                double& last) {
    double cand = last - step;
    while (cand > end && cand < last) {
        const stretch s = between(xs, cand, last);
        if (s.count > c) {
            t = rbind_(t, cand);
            last = cand;
        } else if (s.count >= 1) {
            const double knot = moveddown(xs, s, c, clamp);
            if (!(knot < last)) break;
            t = rbind_(t, knot);
            last = knot;
        } else {
            last = cand;
        }
        cand = last - step;
    }
    return cand;
}

double step(double a, double b, int n) {
    const arma::vec grid = seqav_(a, b, n);
    return grid(1) - grid(0);
}

// The grid of seqa1mixed0_ on sorted data.
arma::vec upgrid(const arma::vec& xs, double a, double b, int n, int c) {
    const double h = step(a, b, n);
    arma::vec t = {a};
    double last = a;
    walkup(xs, h, b, c, true, t, last);
    if (b > last) {
        if (between(xs, last, b).count > c)
            t = rbind_(t, b);
        else
            t(t.n_elem - 1) = b;
    }
    return t;
}

// Its mirror image: from a down to b, the knots in the order placed.
arma::vec downgrid(const arma::vec& xs, double a, double b, int n, int c) {
    const double h = step(b, a, n);
    arma::vec t = {a};
    double last = a;
    walkdown(xs, h, b, c, true, t, last);
    if (b < last) {
        if (between(xs, b, last).count > c)
            t = rbind_(t, b);
        else
            t(t.n_elem - 1) = b;
    }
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
    const double cand = walkup(xs, step(g.a, lo + g.w, g.nfine), lo + g.w, g.cfine, false, t, last);
    // the fine segment closes on its first candidate at or beyond its end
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
    const double cand =
        walkdown(xs, step(hi - g.w, g.a, g.nfine), hi - g.w, g.cfine, false, t, last);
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
