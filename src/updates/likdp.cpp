#include "updates/likdp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "distributions/distributions.h"

namespace {

// The sequential estimator over R orderings. The predictive model `pred`
// holds the per-cluster sums (room for n clusters, rewritten as each opens), gives the log density
// of (y, m) under a new cluster and under cluster k, and opens or extends cluster k with an error
// e. Buffers are sized once per call. Where every weight of an observation
// underflows, its weights and density are formed relative to the largest.
template <class Pred>
arma::rowvec sequential(const arma::vec& y, const arma::vec& m, double alpha, int R, Pred& pred) {
    arma::rowvec out(static_cast<arma::uword>(std::max(R, 0)), arma::fill::zeros);
    if (R <= 0) return out;
    const arma::uword n = y.n_elem;
    arma::vec w(n + 1), lw(n + 1);
    arma::Col<int> values = arma::regspace<arma::Col<int>>(0, static_cast<int>(n));
    kv::rngscope scope;
    const arma::mat pairs = arma::join_rows(y, m);
    for (int r = 0; r < R; ++r) {
        const arma::mat P = rndper_(pairs);
        double yi = P(0, 1), mi = P(0, 2);
        double logf = pred.lognew(yi, mi);
        pred.open(0, yi - mi);
        arma::uword K = 1;
        for (arma::uword i = 1; i < n; ++i) {
            yi = P(i, 1);
            mi = P(i, 2);
            const double a = i + alpha;
            w(0) = alpha / a * std::exp(pred.lognew(yi, mi));
            double f = w(0);
            for (arma::uword k = 0; k < K; ++k) {
                w(k + 1) = pred.nk(k) / a * std::exp(pred.logold(k, yi, mi));
                f += w(k + 1);
            }
            double shift = 0.0;
            if (!(f >= std::numeric_limits<double>::min())) {
                // every predictive density underflows (an observation far
                // out in every cluster's tails): the same weights relative
                // to the largest, on the log scale
                lw(0) = std::log(alpha / a) + pred.lognew(yi, mi);
                for (arma::uword k = 0; k < K; ++k)
                    lw(k + 1) = std::log(pred.nk(k) / a) + pred.logold(k, yi, mi);
                shift = lw.head(K + 1).max();
                f = 0.0;
                for (arma::uword k = 0; k <= K; ++k) f += (w(k) = std::exp(lw(k) - shift));
            }
            for (arma::uword k = 0; k <= K; ++k) w(k) /= f;
            const arma::Col<int> x(values.memptr(), K + 1, false, true);
            const arma::vec p(w.memptr(), K + 1, false, true);
            const int c = discret1_(x, p);
            if (c == 0)
                pred.open(K++, yi - mi);
            else
                pred.add(c - 1, yi - mi);
            logf += shift + std::log(f);
        }
        out(r) = logf;
    }
    return out;
}

// A Student-t log density in x around mu + shift with its constant part
// formed once: bit for bit pdft1_(x, mu + shift, s2, nu), whose value at
// its centre is the constant.
struct tlogdens {
    double K, c, s2, nu, shift;
    void set(double var, double df, double sh) {
        K = pdft1_(0.0, 0.0, var, df);
        c = (df + 1.0) * 0.5;
        s2 = var;
        nu = df;
        shift = sh;
    }
    double operator()(double x, double mu) const {
        return K - kv::tkernel(c, kv::tdist(x - (mu + shift), s2, nu));
    }
};

// The predictive densities change only when a cluster gains a member, so
// each cluster's (and the new cluster's) density is set up then, not per
// observation.
struct scalepred {
    double s2, nu;
    arma::vec nk, S;  // members and sum of e^2/s2 of each cluster
    std::vector<tlogdens> f;
    tlogdens fnew;
    scalepred(double s2, double nu, arma::uword n) : s2(s2), nu(nu), nk(n), S(n), f(n) {
        fnew.set(s2, nu, 0.0);
    }
    double lognew(double y, double m) const { return fnew(y, m); }
    double logold(arma::uword k, double y, double m) const { return f[k](y, m); }
    void add(arma::uword k, double e) {
        nk(k) += 1.0;
        S(k) += 1.0 / s2 * (e * e);
        refresh(k);
    }
    void open(arma::uword k, double e) {
        nk(k) = 1.0;
        S(k) = 1.0 / s2 * (e * e);
        refresh(k);
    }
    void refresh(arma::uword k) {
        const double h = (nu + nk(k)) / (nu + S(k)) * (1.0 / s2);
        f[k].set(1.0 / h, nu + nk(k), 0.0);
    }
};

struct locscalepred {
    double tau, nu0, d0;
    arma::vec nk, Q, T;  // members, sum of e^2 and sum of e of each cluster
    std::vector<tlogdens> f;
    tlogdens fnew;
    locscalepred(double tau, double nu0, double d0, arma::uword n)
        : tau(tau), nu0(nu0), d0(d0), nk(n), Q(n), T(n), f(n) {
        fnew.set((1.0 + tau) * d0 / nu0, nu0, 0.0);
    }
    double lognew(double y, double m) const { return fnew(y, m); }
    double logold(arma::uword k, double y, double m) const { return f[k](y, m); }
    void add(arma::uword k, double e) {
        nk(k) += 1.0;
        Q(k) += e * e;
        T(k) += e;
        refresh(k);
    }
    void open(arma::uword k, double e) {
        nk(k) = 1.0;
        Q(k) = e * e;
        T(k) = e;
        refresh(k);
    }
    void refresh(arma::uword k) {
        const double v = 1.0 / (1.0 / tau + nk(k));
        const double nuk = nu0 + nk(k);
        const double delta = d0 + Q(k) - tau * T(k) * T(k) / (tau * nk(k) + 1.0);
        const double h = nuk / ((1.0 + v) * delta);
        f[k].set(1.0 / h, nuk, v * T(k));
    }
};

}  // namespace

arma::rowvec likdp3_(const arma::vec& y, const arma::vec& m, double s2, double alpha, double nu,
                     int R) {
    scalepred pred(s2, nu, y.n_elem);
    return sequential(y, m, alpha, R, pred);
}

arma::rowvec likdp3muis2i_(const arma::vec& y, const arma::vec& m, double alpha, double tau,
                           double nu0, double d0, int R) {
    locscalepred pred(tau, nu0, d0, y.n_elem);
    return sequential(y, m, alpha, R, pred);
}
