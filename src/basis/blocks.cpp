#include "basis/blocks.h"

#include <stdexcept>

#include "basis/knots.h"
#include "basis/spline.h"
#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

// Averages A with its transpose, which removes the small asymmetry that rounding leaves in
// inverses and triple products.
arma::mat symmetric(const arma::mat& A) { return 0.5 * (A + A.t()); }

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The prior of smooth column j on the knots t could not be formed: what
// failed, where the knots lie and the advice that fits. The O-U steps grow
// with the knot spacing, so a covariate on a range above 10 is best rescaled
// (untied data on 5 to 30 knots first fail near a range of 70); on a smaller
// range the knots do not suit the data (two of them too close, or too few
// data between them), and another knot count places others.
std::runtime_error priorfailure(arma::uword j, const std::string& what, const arma::vec& t) {
    const double lo = t.min(), hi = t.max(), range = hi - lo;
    const std::string advice = range > 10
                                   ? "rescale the covariate, for example to unit range, or "
                                     "change its knot count"
                                   : "change its knot count";
    return std::runtime_error(
        "column " + std::to_string(j + 1) + " of W (a smooth covariate): " + what +
        " failed (" + std::to_string(t.n_elem) + " knots from " + number(lo) + " to " +
        number(hi) + ", range " + number(range) + ", smallest spacing " +
        number(arma::min(arma::diff(t))) + "); " + advice);
}

// Increasing order of the values, NaN (a datum that gets a row of zeros)
// after all numbers and equal to itself.
bool before(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The message of a spline column that a named caller's values cannot carry:
// "W (argument 3) column j has u distinct values: its grid for S knots
// holds K" and the reason.
std::string columnvalues(const smoothlayout& L, arma::uword j, arma::uword values, int S,
                         arma::uword knots) {
    return argname(L.who, "W", 3) + " column " + std::to_string(j + 1) + " has " +
           std::to_string(values) + " distinct values: its grid for " + std::to_string(S) +
           " knots holds " + std::to_string(knots);
}

}  // namespace

undetermined::undetermined(const basisrank& b)
    : std::runtime_error("inv(): matrix is singular"), judged(b) {}

// The inverse of G'G/n loses about log10(1/r) of the sixteen digits of its
// entries, r its reciprocal condition: here the ratio of the smallest to the
// largest eigenvalue of G'G with its diagonal scaled to 1, which governs the
// accuracy of its Cholesky factor and inverse whatever the scale of the
// columns. Its entries are sums over the rows, rounded differently in
// another row order: below r = sqrt(eps) fewer than half the digits of the
// inverse, and of the prior built from it, would survive a change of the
// order, and the fit would depend on the order beyond rounding. Such a basis
// is refused: its values do not determine its coefficients to working
// accuracy. Untied covariates give r above 1e-3 on 5 to 30 knots, tied ones
// down to about 1e-8 where their values barely carry the knots; values that
// nearly coincide, or a knot moved onto a datum a tiny step before the next,
// give 1e-12 and less.
basisrank judgebasis(const arma::mat& G, const arma::vec& z) {
    std::vector<std::pair<double, arma::uword>> sorted(z.n_elem);
    for (arma::uword i = 0; i < z.n_elem; ++i) sorted[i] = {z[i], i};
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::vector<arma::uword> first;
    std::vector<double> count;
    for (arma::uword i = 0; i < sorted.size(); ++i) {
        if (i > 0 && same(sorted[i].first, sorted[i - 1].first)) {
            count.back() += 1.0;
            continue;
        }
        first.push_back(sorted[i].second);
        count.push_back(1.0);
    }
    arma::mat Gw = G.rows(arma::uvec(first));
    Gw.each_col() %= arma::sqrt(arma::vec(count));
    // columns of unit length (a column of zeros stays one): the accuracy of
    // the Cholesky factor and the inverse of G'G does not depend on the
    // scale of its columns
    for (arma::uword j = 0; j < Gw.n_cols; ++j) {
        const double norm = arma::norm(Gw.col(j));
        if (norm > 0.0) Gw.col(j) /= norm;
    }
    const arma::vec lam = arma::eig_sym(arma::mat(Gw.t() * Gw));
    basisrank b{static_cast<arma::uword>(first.size()), 0};
    if (lam.n_elem > 0 && lam.max() > 0.0)
        b.rank = static_cast<arma::uword>(arma::accu(lam > basistolerance * lam.max()));
    return b;
}

void linearprior(const arma::mat& G, double div, arma::mat& V, arma::mat& P) {
    P = G.t() * G / div;
    V = symmetric(arma::inv(P));
}

ouspline ousplineprior(const arma::mat& G, const arma::vec& z, const arma::mat& D,
                       const arma::vec& mu2, double div, bool fromlast) {
    const arma::uword q = G.n_cols;
    const basisrank b = judgebasis(G, z);
    if (b.rank < q) throw undetermined(b);
    const arma::mat W = arma::inv(G.t() * G / div);
    const arma::mat S2 = fromlast ? W.submat(q - 2, q - 2, q - 1, q - 1) : W.submat(0, 0, 1, 1);
    arma::vec mu(q, arma::fill::zeros);
    if (fromlast)
        mu.tail(2) = mu2;
    else
        mu.head(2) = mu2;
    const arma::mat Dinv = fromlast ? arma::inv(arma::trimatu(D)) : arma::inv(arma::trimatl(D));
    const arma::mat I = arma::eye(q - 2, q - 2);
    ouspline s;
    s.m = Dinv * mu;
    if (fromlast) {
        s.P = symmetric(D.t() * blockdiag_(I, arma::inv(S2)) * D);
        s.V = symmetric(Dinv * blockdiag_(I, S2) * Dinv.t());
    } else {
        s.P = symmetric(D.t() * blockdiag_(arma::inv(S2), I) * D);
        s.V = symmetric(Dinv * blockdiag_(S2, I) * Dinv.t());
    }
    return s;
}

void setprior(vekmakebasisdatOU_& r, ouspline p, arma::uword q) {
    r.beta0 = std::move(p.m);
    r.A0inv = std::move(p.P);
    r.A0 = std::move(p.V);
    // Factored from r.A0inv because p.P has already been moved from; chol throws if the precision
    // is not positive definite.
    r.L0p = arma::chol(r.A0inv);
    r.ncol = static_cast<int>(q);
}

arma::vec splineknots(const arma::vec& z, int S, int knottype) {
    if (knottype == 1) return quantile_(z, seqav_(0, 1, S));
    const double lo = arma::min(z);
    return seqa1mixed0_(z, lo, arma::max(z), S, 1);
}

void setblockcount(vekreg& r, arma::uword nblocks) {
    for (arma::field<arma::mat>* f : {&r.Bf, &r.A0f, &r.A0invf, &r.L0pf_}) f->set_size(nblocks);
    r.beta0f.set_size(nblocks);
    r.bsizes.set_size(nblocks);
}

void setblock(vekreg& r, arma::uword j, arma::mat G, arma::mat V, arma::mat P, arma::vec m) {
    // The factor and the column count are taken before P and G are moved away. A failed
    // factorization therefore leaves the entries of block j as they were.
    r.L0pf_(j) = arma::chol(P);
    r.bsizes(j) = static_cast<int>(G.n_cols);
    r.Bf(j) = std::move(G);
    r.A0f(j) = std::move(V);
    r.A0invf(j) = std::move(P);
    r.beta0f(j) = std::move(m);
}

void addblock(vekreg& r, arma::uword j, arma::mat G, arma::mat V, arma::mat P, arma::vec m) {
    setblock(r, j, std::move(G), std::move(V), std::move(P), std::move(m));
    // Block 0 replaces the stacked prior instead of extending it. The values are read back from r
    // because setblock has consumed the arguments.
    if (j == 0) {
        r.A0_ = r.A0f(0);
        r.A0inv_ = r.A0invf(0);
        r.beta0r_ = r.beta0f(0);
    } else {
        r.A0_ = blockdiag_(r.A0_, r.A0f(j));
        r.A0inv_ = blockdiag_(r.A0inv_, r.A0invf(j));
        r.beta0r_ = rbind_(r.beta0r_, r.beta0f(j));
    }
    // the builders add their blocks in order: the stacked n-row design is
    // written once, when the last one arrives (a block of other row count
    // fails on arrival, as a join of the two would)
    const auto blank = [](const arma::mat& G) { return G.n_rows == 0 && G.n_cols == 0; };
    // Finds the first block with a non-empty design, whose row count is the reference for the
    // others; it stops at j when all earlier ones are 0 x 0.
    arma::uword first = 0;
    while (first < j && blank(r.Bf(first))) ++first;
    if (!blank(r.Bf(j)) && !blank(r.Bf(first)) && r.Bf(j).n_rows != r.Bf(first).n_rows)
        throw std::logic_error("join_rows() / join_horiz(): number of rows must be the same");
    if (j + 1 < r.Bf.n_elem) return;
    arma::uword cols = 0;
    // Designs of 2, 1 and 5 columns give cols = 8 and fill columns 0-1, 2 and 3-7 of B.
    for (arma::uword b = 0; b <= j; ++b) cols += r.Bf(b).n_cols;
    r.B.set_size(r.Bf(first).n_rows, cols);
    cols = 0;
    for (arma::uword b = 0; b <= j; ++b) {
        // The guard matters because the inclusive end of an empty block would lie before its
        // start.
        if (r.Bf(b).n_cols > 0) r.B.cols(cols, cols + r.Bf(b).n_cols - 1) = r.Bf(b);
        cols += r.Bf(b).n_cols;
    }
}

void addlinearblock(vekreg& r, arma::uword j, const arma::mat& G, double div, arma::vec m) {
    arma::mat V, P;
    linearprior(G, div, V, P);
    addblock(r, j, G, std::move(V), std::move(P), std::move(m));
}

namespace {

// A named caller's spline column needs 4 knots, and its quantile knots (knot
// type 1) must not tie.
void checkgrid(const smoothlayout& L, arma::uword j, const arma::vec& z, int S, int type,
               const arma::vec& t) {
    const arma::uword K = t.n_elem;
    if (K < 4)
        throw std::invalid_argument(columnvalues(L, j, arma::vec(arma::unique(z)).n_elem, S, K) +
                                    ", and a spline needs 4; give it at most 4 knots to enter "
                                    "linearly");
    if (type == 1 && arma::any(arma::diff(t) <= 0.0))
        throw std::invalid_argument(
            argname(L.who, "W", 3) + " column " + std::to_string(j + 1) + " has " +
            std::to_string(arma::vec(arma::unique(z)).n_elem) + " distinct values: its " +
            std::to_string(K) + " quantile knots (knot type 1) tie; give it fewer knots, or "
            "knot type 0 for the data-driven grid");
}

}  // namespace

void addsmoothblocks(vekreg& r, const arma::mat& Z, const arma::Col<int>& nknots,
                     const arma::Col<int>& knottype, const arma::vec& pmean,
                     const smoothlayout& L) {
    arma::uword next = L.next;
    for (arma::uword j = 0; j < Z.n_cols; ++j) {
        const int S = nknots(j);
        if (S <= 4) {
            addlinearblock(r, L.first + j, Z.col(j), L.lineardiv, arma::vec{pmean(next)});
            next += 1;
            continue;
        }
        const int type = knottype(j + L.shift);
        const arma::vec z = Z.col(j);
        const arma::vec t = L.knots && type != 1 ? (*L.knots)(j) : splineknots(z, S, type);
        if (L.named) checkgrid(L, j, z, S, type, t);
        if (!L.knots) r.Kf(j + L.shift) = t;
        veksplinemakedat s = splinebasis(z, t, 1, 0, 1);
        const arma::vec mu2 = pmean.rows(next, next + 1);
        ouspline p;
        try {
            p = ousplineprior(s.B, z, s.OUf, mu2, static_cast<double>(s.B.n_rows));
        } catch (const undetermined& e) {
            if (!L.named)
                throw priorfailure(j, "the inverse of its spline basis's cross-product G'G/n", t);
            const arma::uword K = t.n_elem, v = e.judged.values;
            throw std::invalid_argument(
                columnvalues(L, j, v, S, K) + ", too many for them: a spline on " +
                std::to_string(K) + " knots has " + std::to_string(K - 1) +
                " coefficients, of which its values at these " + std::to_string(v) +
                " determine only " + std::to_string(e.judged.rank) +
                "; change its knot count, or give it at most 4 knots to enter linearly");
        } catch (const std::runtime_error&) {
            throw priorfailure(j, "the inverse of its spline basis's cross-product G'G/n", t);
        }
        next += 2;
        try {
            addblock(r, L.first + j, std::move(s.B), std::move(p.V), std::move(p.P),
                     std::move(p.m));
        } catch (const std::runtime_error&) {
            // only the Cholesky factor of the block's prior precision fails
            // at run time here
            throw priorfailure(j, "the Cholesky factor of its smoothness prior's precision", t);
        }
    }
}

}  // namespace kv
