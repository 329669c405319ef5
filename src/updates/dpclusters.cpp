#include "updates/dpclusters.h"

#include <algorithm>
#include <cmath>

#include "distributions/distributions.h"
#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

namespace {

// The Polya-urn pass over n observations. The mixture `mix` keeps the
// cluster list (room for the starting clusters and one new cluster per
// observation) and gives, for observation i, the log density under a new
// cluster and under list entry k, and opens entry k from observation i.
// counts and labels come in as the starting clusters and leave relabelled.
// All buffers are sized once and one random-number scope covers the pass, so
// nothing is allocated and R is not reached per observation.
template <class Mix>
void urnpass(Mix& mix, arma::uword n, double alpha, arma::vec& counts, arma::Col<int>& labels) {
    arma::uword K = counts.n_elem;
    const arma::uword room = K + n;
    arma::vec cnt(room, arma::fill::zeros);
    cnt.head(K) = counts;
    arma::vec w(room + 1);
    arma::Col<int> values = arma::regspace<arma::Col<int>>(0, static_cast<int>(room));
    const double denom = n - 1.0 + alpha;
    kv::rngscope scope;
    for (arma::uword i = 0; i < n; ++i) {
        double& own = cnt(labels(i) - 1);
        if (own >= 1.0) own -= 1.0;
        w(0) = alpha / denom * std::exp(mix.lognew(i));
        double total = w(0);
        for (arma::uword k = 0; k < K; ++k) {
            w(k + 1) = cnt(k) / denom * std::exp(mix.logold(i, k));
            total += w(k + 1);
        }
        for (arma::uword k = 0; k <= K; ++k) w(k) /= total;
        const arma::Col<int> x(values.memptr(), K + 1, false, true);
        const arma::vec p(w.memptr(), K + 1, false, true);
        const int d = discret1_(x, p);
        if (d >= 1) {
            cnt(d - 1) += 1.0;
            labels(i) = d;
        } else {
            mix.open(i, K);
            cnt(K) = 1.0;
            labels(i) = static_cast<int>(++K);
        }
    }
    matuniq_(labels, counts, labels);
}

struct scalemix {
    const arma::vec &y, &m, &e;
    double s2, nu;
    arma::vec var;  // s2/lam_k of each list entry
    void enter(arma::uword k, double lam) { var(k) = s2 / lam; }
    double lognew(arma::uword i) const { return pdfmvt1_(y(i), m(i), 1.0 / s2, nu); }
    double logold(arma::uword i, arma::uword k) const { return pdfnor1_(y(i), m(i), var(k)); }
    void open(arma::uword i, arma::uword k) {
        const double v = e(i) * e(i) / s2;
        enter(k, 2.0 * rndg_((nu + 1.0) / 2.0) / (v + nu));
    }
};

struct locscalemix {
    const arma::vec &y, &m, &e;
    double tau, nu0, d0, hnew;  // hnew: precision of the new-cluster t
    arma::vec mu, s2;
    double lognew(arma::uword i) const { return pdfmvt1_(y(i), m(i), hnew, nu0); }
    double logold(arma::uword i, arma::uword k) const {
        return pdfnor1_(y(i), m(i) + mu(k), s2(k));
    }
    void open(arma::uword i, arma::uword k) {
        const double v = e(i) * e(i) / (tau + 1.0);
        s2(k) = rndig_((nu0 + 1.0) / 2.0, (d0 + v) / 2.0);
        mu(k) = std::sqrt(tau * s2(k) / (1.0 + tau)) * rndn_() + e(i) * tau / (1.0 + tau);
    }
};

// Members' count, sum of x and sum of x^2 for each label 1..K, K the
// largest label ("max(): object has no elements" when there is none).
arma::uword clustersums(const arma::vec& x, const arma::Col<int>& labels, arma::vec& nk,
                        arma::vec& sx, arma::vec& sxx) {
    const arma::uword K = static_cast<arma::uword>(std::max(arma::max(labels), 0));
    nk.zeros(K);
    sx.zeros(K);
    sxx.zeros(K);
    for (arma::uword i = 0; i < labels.n_elem; ++i) {
        const arma::uword k = labels(i) - 1;
        nk(k) += 1.0;
        sx(k) += x(i);
        sxx(k) += x(i) * x(i);
    }
    return K;
}

double alphadraw(double n, double k, double eta, double a0, double b0, int flag, double alphastar,
                 double& ord) {
    const double r = b0 - std::log(eta);
    const double odds = (a0 + k - 1.0) / (n * r);
    const double pi = odds / (1.0 + odds);
    const double shape = rndu_() <= pi ? a0 + k : a0 + k - 1.0;
    const double alpha = rndg_(shape) / r;
    ord = 0.0;
    if (flag == 1) {
        // the log of the two-component mixture, scaled by its larger term so
        // that an alphastar far in a tail still gives a finite ordinate
        const double g1 = pdfg1_(alphastar, a0 + k, r), g0 = pdfg1_(alphastar, a0 + k - 1.0, r);
        if (std::fabs(g1) + std::fabs(g0) <= kv::cancelbound) {
            const double l1 = std::log(pi) + g1;
            const double l0 = std::log1p(-pi) + g0;
            const double top = std::max(l1, l0);
            ord = top + std::log(std::exp(l1 - top) + std::exp(l0 - top));
        } else {
            // ordinates so large (a prior far tighter than the spacing of
            // doubles at alphastar) that log pi would be lost in their
            // rounding: the weights enter on the natural scale, so that equal
            // ordinates give that ordinate
            const double top = std::max(g1, g0);
            ord = top + std::log(pi * std::exp(g1 - top) + (1.0 - pi) * std::exp(g0 - top));
        }
    }
    return alpha;
}

}  // namespace

arma::vec sregdpgen_(const arma::vec& y, const arma::vec& m, double s2, const arma::vec& lam,
                     double nu, double alpha, arma::vec& counts, arma::Col<int>& labels) {
    const arma::vec e = y - m;
    const arma::uword n = y.n_elem;
    const arma::vec c = matuniq_(lam, counts, labels);
    scalemix mix{y, m, e, s2, nu, arma::vec(c.n_elem + n)};
    for (arma::uword k = 0; k < c.n_elem; ++k) mix.enter(k, c(k));
    urnpass(mix, n, alpha, counts, labels);
    return e;
}

arma::vec sregdpmuis2igen_(const arma::vec& y, const arma::vec& m, const arma::mat& theta,
                           double tau, double nu0, double d0, double alpha, arma::vec& counts,
                           arma::Col<int>& labels) {
    const arma::vec e = y - m;
    const arma::uword n = y.n_elem;
    const arma::mat start = matuniqm_(theta, counts, labels);
    const arma::uword K = start.n_rows;
    locscalemix mix{
        y, m, e, tau, nu0, d0, nu0 / ((tau + 1.0) * d0), arma::vec(K + n), arma::vec(K + n)};
    mix.mu.head(K) = start.col(0);
    mix.s2.head(K) = start.col(1);
    urnpass(mix, n, alpha, counts, labels);
    return e;
}

arma::rowvec regdplamgen_(const arma::vec& e, double s2, const arma::Col<int>& labels,
                          const arma::vec&, double nu, arma::vec& lamobs, arma::vec& sqrtlam,
                          arma::vec& invsqrtlam) {
    arma::vec nk, S, unused;
    const arma::uword K = clustersums(e % e / s2, labels, nk, S, unused);
    arma::rowvec lam(K);
    {
        kv::rngscope scope;
        for (arma::uword k = 0; k < K; ++k)
            lam(k) = rndg_((nk(k) + nu) / 2.0) / ((S(k) + nu) / 2.0);
    }
    lamobs.zeros(labels.n_elem);
    for (arma::uword i = 0; i < labels.n_elem; ++i) lamobs(i) = lam(labels(i) - 1);
    sqrtlam = arma::sqrt(lamobs);
    invsqrtlam = 1.0 / sqrtlam;
    return lam;
}

arma::mat regdpmuis2ilamgen_(const arma::vec& e, const arma::Col<int>& labels, const arma::vec&,
                             double tau, double nu0, double d0, arma::mat& theta, arma::vec& sd,
                             arma::vec& invsd) {
    arma::vec nk, se, see;
    const arma::uword K = clustersums(e, labels, nk, se, see);
    theta.col(1);  // at least two columns, checked before any draw
    arma::mat out(2, K);
    {
        kv::rngscope scope;
        for (arma::uword k = 0; k < K; ++k) {
            const double Q = see(k) - tau * se(k) * se(k) / (1.0 + tau * nk(k));
            const double s2 = rndig_((nu0 + nk(k)) / 2.0, (Q + d0) / 2.0);
            const double V = s2 / (nk(k) + 1.0 / tau);
            out(0, k) = std::sqrt(V) * rndn_() + se(k) * V / s2;
            out(1, k) = s2;
        }
    }
    for (arma::uword i = 0; i < labels.n_elem; ++i) {
        const arma::uword k = labels(i) - 1;
        theta(i, 0) = out(0, k);
        theta(i, 1) = out(1, k);
    }
    sd = arma::sqrt(theta.col(1));
    invsd = 1.0 / sd;
    return out;
}

double udpmgen_(const arma::vec& y, const arma::rowvec&, double alpha) {
    return rndb_(alpha + 1.0, static_cast<int>(y.n_rows));
}
double udpmgen_(const arma::mat& y, const arma::mat&, double alpha) {
    return rndb_(alpha + 1.0, static_cast<int>(y.n_rows));
}

double alphadpmgen_(const arma::vec& y, const arma::rowvec& clusters, double eta, double a0,
                    double b0, int flag, double alphastar, double& ord) {
    return alphadraw(y.n_rows, clusters.n_cols, eta, a0, b0, flag, alphastar, ord);
}
double alphadpmgen_(const arma::mat& y, const arma::mat& clusters, double eta, double a0, double b0,
                    int flag, double alphastar, double& ord) {
    return alphadraw(y.n_rows, clusters.n_cols, eta, a0, b0, flag, alphastar, ord);
}
