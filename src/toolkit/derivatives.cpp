/*
 * Differentiates black-box objectives by one-sided differences: the objective is evaluated once at
 * the base point, then again at shifted points, and the changes are divided by the steps. The
 * gradp_ and hessp_ overloads differ in the positions they pass to two shared loops, while
 * gradpp_, hesspp_ and jacobp_ keep loops of their own because their objectives take other
 * arguments. The loops choose and measure their steps differently, so exchanging one for another
 * changes results in the last digits.
 */
#include "toolkit/derivatives.h"

#include <algorithm>
#include <cmath>

#include "toolkit/reshape.h"
#include "toolkit/shapes.h"

vekcsa makevekcsaoptfromlist_(const Rcpp::List& opts) {
    vekcsa s;
    s.sf = Rcpp::as<double>(opts["sf"]);
    s.trf = Rcpp::as<double>(opts["trf"]);
    s.it = Rcpp::as<double>(opts["it"]);
    s.cs = Rcpp::as<double>(opts["cs"]);
    s.cs2 = Rcpp::as<double>(opts["cs"]);
    s.epsln = Rcpp::as<double>(opts["epsln"]);
    s.sl = Rcpp::as<double>(opts["sl"]);
    s.ns = Rcpp::as<int>(opts["ns"]);
    s.mr = Rcpp::as<int>(opts["mr"]);
    s.co = Rcpp::as<int>(opts["co"]);
    s.printi = Rcpp::as<int>(opts["printi"]);
    return s;
}

namespace {
// Near the square root of the machine epsilon (about 1.5e-8), where the truncation error of a
// forward difference, which grows with the step, roughly balances its rounding error, which grows
// as the step shrinks.
const double gradscale = 1e-8;
// cbrt(cbrt(2^-52))
const double hessscale = 0.018227016243376828;

// scale max(|v|, 0.01); a NaN v gives NaN
double scaledstep(double v, double scale) { return scale * std::max(std::abs(v), 0.01); }

// Positions of the whole vector, so that the full overloads run the same loop as those given a
// subset.
arma::Col<unsigned int> allpositions(const arma::vec& x) {
    return seqai_(0, 1, static_cast<int>(x.n_elem));
}

// Forward differences of f at x along the coordinates pos, written to g in
// order and divided by the steps actually taken.
void forwardgradient(arma::rowvec& g, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
                     const arma::Col<unsigned int>& pos) {
    const double f0 = f(x, s);
    const arma::vec v = vecxtrct_(x, pos);
    arma::rowvec vh(v.n_elem), h(v.n_elem);
    for (arma::uword i = 0; i < v.n_elem; ++i) {
        // An entry 2 moves by 2e-8; an entry 0 still moves, by 1e-10, because of the floor of
        // 0.01.
        vh(i) = v(i) + scaledstep(v(i), gradscale);
        // The sum above is rounded, so the step is measured back from it; dividing by the nominal
        // step would add a relative error to the derivative.
        h(i) = vh(i) - v(i);
    }
    for (arma::uword i = 0; i < v.n_elem; ++i) {
        // A fresh copy for each coordinate keeps the earlier shifts out of this evaluation.
        arma::vec xi = x;
        xi(pos(i)) = vh(i);
        g(i) = f(xi, s) - f0;
    }
    // Elementwise division, which needs g and h of equal length.
    g = g / h;
}

// The single-shift values are stored in fi first, so that each pair (i, j) of the lower triangle
// costs one further evaluation.
void forwardhessian(arma::mat& H, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
                    const arma::Col<unsigned int>& pos) {
    const double f0 = f(x, s);
    const arma::vec v = vecxtrct_(x, pos);
    const arma::uword m = v.n_elem;
    arma::vec h(m);
    // A second difference is divided by a squared step, which magnifies rounding, hence the far
    // larger scale: an entry 1 moves by about 0.018, an entry 0 by about 0.00018.
    for (arma::uword i = 0; i < m; ++i) h(i) = scaledstep(v(i), hessscale);
    arma::vec fi(m);
    for (arma::uword i = 0; i < m; ++i) {
        arma::vec xi = x;
        xi(pos(i)) += h(i);
        fi(i) = f(xi, s);
    }
    for (arma::uword i = 0; i < m; ++i)
        for (arma::uword j = 0; j <= i; ++j) {
            arma::vec xij = x;
            xij(pos(i)) += h(i);
            // When i equals j both additions hit the same coordinate and give x + 2h, as the
            // diagonal needs: for f = x^2 at 1, (1 + 2h)^2 - 2(1 + h)^2 + 1 = 2h^2, and dividing
            // by h^2 gives 2.
            xij(pos(j)) += h(j);
            const double fij = f(xij, s);
            H(i, j) = (((fij - fi(i)) - fi(j)) + f0) / (h(i) * h(j));
            H(j, i) = H(i, j);
        }
}

// c with b written at the positions idx: what the partitioned objective sees.
arma::vec withfree(arma::vec c, const arma::vec& b, const arma::Col<unsigned int>& idx) {
    // c is a by-value copy, so the caller's vector keeps its entries; b needs one value for each
    // position in idx.
    c.elem(idx) = b;
    return c;
}
}  // namespace

arma::vec gradp_(kv::settingsobjective f, const arma::vec& x, const vekcsa& s) {
    arma::rowvec g(x.n_elem);
    forwardgradient(g, f, x, s, allpositions(x));
    return g.t();
}

void gradp_(arma::rowvec& g, kv::settingsobjective f, const arma::vec& x, const vekcsa& s) {
    forwardgradient(g, f, x, s, allpositions(x));
}

void gradp_(arma::rowvec& g, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
            const arma::Col<unsigned int>& idx) {
    forwardgradient(g, f, x, s, idx);
}

void hessp_(arma::mat& H, kv::settingsobjective f, const arma::vec& x, const vekcsa& s) {
    forwardhessian(H, f, x, s, allpositions(x));
}

void hessp_(arma::mat& H, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
            const arma::Col<unsigned int>& idx) {
    forwardhessian(H, f, x, s, idx);
}

arma::rowvec gradpp_(kv::partitionedobjective f, const arma::vec& b, const arma::vec& c,
                     const arma::Col<unsigned int>& idx, const arma::mat& M) {
    // cb holds the base values of b through all evaluations; only the first argument of f moves,
    // so f sees the trial and the base point side by side.
    const arma::vec cb = withfree(c, b, idx);
    const double f0 = f(b, cb, idx, M);
    const arma::uword k = b.n_elem;
    arma::rowvec g(k, arma::fill::zeros);
    arma::vec bw = b;
    for (arma::uword i = 0; i < k; ++i) {
        const double v = b(i);
        double step = gradscale * std::abs(v);
        // Only an exact zero takes the fixed step: an entry 1e-6 moves by 1e-14 here, where gradp_
        // would move it by 1e-10.
        if (step == 0) step = gradscale;
        bw(i) = v + step;
        const double fi = f(bw, cb, idx, M);
        // bw is reused for all coordinates, so the shift must be undone before the next one.
        bw(i) = v;
        g(i) = (fi - f0) / ((v + step) - v);
    }
    return g;
}

arma::mat hesspp_(kv::partitionedobjective f, const arma::vec& b, const arma::vec& c,
                  const arma::Col<unsigned int>& idx, const arma::mat& M) {
    const arma::vec cb = withfree(c, b, idx);
    const double f0 = f(b, cb, idx, M);
    const arma::uword k = b.n_elem;
    arma::mat H(k, k, arma::fill::zeros);
    arma::vec bh(k), h(k);
    for (arma::uword i = 0; i < k; ++i) {
        bh(i) = b(i) + scaledstep(b(i), hessscale);
        // Unlike forwardhessian, this keeps the step left after rounding, and the same h serves
        // the diagonal shift and the divisor.
        h(i) = bh(i) - b(i);
    }
    arma::vec fi(k);
    for (arma::uword i = 0; i < k; ++i) {
        arma::vec bi = b;
        bi(i) = bh(i);
        fi(i) = f(bi, cb, idx, M);
    }
    for (arma::uword i = 0; i < k; ++i)
        for (arma::uword j = 0; j <= i; ++j) {
            arma::vec bij = b;
            bij(i) = bh(i);
            bij(j) = bh(j);
            // The two assignments above wrote the same value when i equals j, leaving a single
            // step; the second is added here, so b = 1 is evaluated near 1.036.
            if (i == j) bij(i) = bh(i) + h(i);
            const double fij = f(bij, cb, idx, M);
            H(i, j) = (((fij - fi(i)) - fi(j)) + f0) / (h(i) * h(j));
            H(j, i) = H(i, j);
        }
    return H;
}

arma::mat jacobp_(kv::vectorobjective f, arma::vec& y, arma::mat& X, arma::vec& theta) {
    const arma::vec F0 = f(y, X, theta);
    const arma::uword n = F0.n_elem, k = theta.n_elem;
    arma::mat J(n, k, arma::fill::zeros);
    arma::vec thetah(k);
    for (arma::uword i = 0; i < k; ++i) {
        const double v = theta(i);
        // The step carries the sign of theta, so the point moves away from zero: -2 steps by -2e-8
        // and 0.005 by 1e-10.
        const double step = std::abs(v) >= 0.01 ? gradscale * v : (v >= 0 ? 1e-10 : -1e-10);
        thetah(i) = v + step;
    }
    // Signed like the steps, so a backward move still gives a derivative of the right sign.
    const arma::vec d = thetah - theta;
    // Column i serves as the evaluation point for parameter i, with thetah(i) in place of
    // theta(i).
    const arma::mat P = diagrv_(arma::repmat(theta, 1, k), thetah);
    for (arma::uword i = 0; i < k; ++i) {
        // f takes its point by non-const reference, so the column is copied to a named vector it
        // can bind to.
        arma::vec point = P.col(i);
        const arma::vec Fi = f(y, X, point);
        for (arma::uword j = 0; j < n; ++j) J(j, i) = (Fi(j) - F0(j)) / d(i);
    }
    return J;
}
