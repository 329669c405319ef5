#include "basis/knots.h"

#include "toolkit/toolkit.h"

namespace {

// Number of sorted observations in [lo, hi]; pos receives their positions.
long long countin(const arma::vec& xs, double lo, double hi, arma::uvec& pos) {
    selifgele_(xs, xs, lo, hi, pos);
    return pos.n_elem;
}

}  // namespace

arma::vec seqa1mixed0_(arma::vec x, double a, double b, int n, int c) {
    const arma::vec xs = arma::sort(x);
    const arma::uword N = xs.n_elem;
    const arma::vec grid = seqav_(a, b, n);
    const double step = grid(1) - grid(0);

    arma::vec t = {a};
    arma::uvec pos;
    double last = a, cand = a + step;
    // The loop also ends when the candidate no longer advances (a step lost
    // to rounding) or a moved knot would repeat the last one: with b beyond
    // the data the last thin stretch would otherwise be placed forever.
    while (b > cand && cand > last) {
        const long long k = countin(xs, last, cand, pos);
        if (k > c) {
            t = rbind_(t, cand);
            last = cand;
        } else if (k >= 1) {
            const arma::uword idx = pos(0) + c + 1;
            const double knot = idx < N - 1 ? xs(idx) : xs(N - 1);
            if (!(knot > last)) break;
            t = rbind_(t, knot);
            last = knot;
        } else {
            last = cand;
        }
        cand = last + step;
    }
    if (b > last) {
        if (countin(xs, last, b, pos) > c)
            t = rbind_(t, b);
        else
            t(t.n_elem - 1) = b;
    }
    return t;
}
