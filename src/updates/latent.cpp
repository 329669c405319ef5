#include "updates/latent.h"

#include <cmath>

#include "distributions/distributions.h"
#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

namespace {

struct normal_tails {
    double logcdf(double x, bool lower) const { return R::pnorm(x, 0.0, 1.0, lower, 1); }
    double logquantile(double lp, bool lower) const { return R::qnorm(lp, 0.0, 1.0, lower, 1); }
};

struct t_tails {
    double nu;
    double logcdf(double x, bool lower) const { return R::pt(x, nu, lower, 1); }
    double logquantile(double lp, bool lower) const { return R::qt(lp, nu, lower, 1); }
};

// The standardised draw for response y from uniform u and predictor t on
// the log scale of the selected tail: for y = 1 the upper quantile of
// (1 - u) F(t), for y = 0 the lower quantile of u F(-t).
template <class Tails>
double tail_draw(double u, double y, double t, const Tails& d) {
    if (y == 1.0) return d.logquantile(std::log1p(-u) + d.logcdf(t, true), false);
    return d.logquantile(std::log(u) + d.logcdf(t, false), true);
}

// Replaces by the tail draw the quantiles that are infinite and, for
// y = 1 with F above one half, those whose point F + u (1 - F) of (F, 1)
// keeps too few digits of 1 - F: near F = 1 it rounds to a handful of
// values, some on the wrong side of zero.
template <class Tails>
void mend_tails(arma::vec& x, const arma::vec& u, const arma::vec& y, const arma::vec& t,
                const arma::vec& F, const Tails& d) {
    for (arma::uword i = 0; i < x.n_elem; ++i)
        if ((y[i] == 1.0 && (F[i] > 0.5 || std::isinf(x[i]))) ||
            (y[i] == 0.0 && std::isinf(x[i])))
            x[i] = tail_draw(u[i], y[i], t[i], d);
}

// The uniform point of (0, F) for y = 0 and of (F, 1) for y = 1.
arma::vec truncated_point(const arma::vec& u, const arma::vec& F, const arma::vec& y) {
    return (u % F) % (1.0 - 2.0 * y) + (F + u) % y;
}

}  // namespace

arma::vec zgenbinprobit_(const arma::vec& y, int n, const arma::vec& m, const arma::vec& w) {
    const arma::vec t = m % w;
    const arma::vec u = rndu_(n);
    const arma::vec F = cdfnv_(-t);
    arma::vec x = cdfninv_(truncated_point(u, F, y));
    mend_tails(x, u, y, t, F, normal_tails{});
    return x / w + m;
}

arma::vec zgenbintprobit_(const arma::vec& y, int n, const arma::vec& m, double nu) {
    const arma::vec u = rndu_(n);
    const arma::vec F = cdftv_(-m, nu);
    arma::vec x = cdftinv_(truncated_point(u, F, y), nu);
    mend_tails(x, u, y, m, F, t_tails{nu});
    return m + x;
}

int fcdn_(const arma::vec& x, const arma::vec& mu, const arma::mat& /*S*/, const arma::mat& P,
          int j, double& mean, double& sd) {
    const arma::uword e = P.n_cols;
    // 1-based; widened first so that j = INT_MIN wraps to an index out of
    // bounds instead of overflowing
    const arma::uword k = static_cast<arma::uword>(static_cast<long long>(j) - 1);
    arma::uvec others = arma::linspace<arma::uvec>(0, e - 1, e);
    others.shed_row(k);
    const double g = 1.0 / P(k, k);
    sd = std::sqrt(g);
    if (e == 1) {
        mean = mu(0);
    } else {
        double shift = 0.0;
        for (const arma::uword l : others) shift += (-P(l, k) * g) * (x(l) - mu(l));
        mean = mu(k) + shift;
    }
    return static_cast<int>(k);
}

arma::mat zigenmvtobit_(const arma::vec& z, const arma::vec& cens, const arma::vec& mu,
                        const arma::mat& S, const arma::mat& P, const arma::vec& zstar, int flag,
                        double& lnord) {
    arma::vec work = z;
    // truncated toward zero; a position that is not a number becomes 0, which fcdn_ rejects
    const arma::Col<int> pos = vectoivec_(cens);
    for (arma::uword i = 0; i < pos.n_elem; ++i) {
        double mean, sd;
        const int k = fcdn_(work, mu, S, P, pos(i), mean, sd);
        const double s = std::sqrt(sd * sd);
        const double p0 = cdfn_((0.0 - mean) / s);
        const double v = rndu_();
        double q = cdfninv_(v * p0);
        if (std::isinf(q)) q = tail_draw(v, 0.0, mean / s, normal_tails{});
        work(k) = s * q + mean;
        if (flag == 1) {
            const double d = (zstar(k) - mean) / sd;
            lnord += -kv::lnsqrt2pi - std::log(sd) - 0.5 * d * d -
                     R::pnorm(-mean / sd, 0.0, 1.0, 1, 1);
        }
    }
    return arma::mat(work);
}
