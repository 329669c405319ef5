#include "distributions/truncnormal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "distributions/cdf.h"
#include "distributions/uniform.h"
#include "toolkit/progress.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// Above this standardised lower bound Phi is within 3e-7 of 1 and keeps
// fewer than 10 significant digits of the mass of the interval.
const double upper_far = 5.0;

// The truncation of one element: the region [a, b], its standardised
// bounds and their probabilities.
struct region {
    double a, b, alpha, beta, Fa, Fb;
};

// Phi^-1(Phi(alpha) + u (Phi(beta) - Phi(alpha))) without forming a
// probability near 1 or one that underflows: an interval centred above the
// mean is mirrored below it (with 1 - u), and the quantile is taken of
// log Phi(beta) + log(u + (1 - u) exp(log Phi(alpha) - log Phi(beta))).
double tail_quantile(double alpha, double beta, double u) {
    if (alpha + beta > 0.0) return -tail_quantile(-beta, -alpha, 1.0 - u);
    const double la = Rf_pnorm5(alpha, 0.0, 1.0, 1, 1), lb = Rf_pnorm5(beta, 0.0, 1.0, 1, 1);
    return Rf_qnorm5(lb + std::log(u + (1.0 - u) * std::exp(la - lb)), 0.0, 1.0, 1, 1);
}

double inverted(double mu, double sd, const region& r, double u) {
    const double x = mu + sd * cdfninv_(r.Fa + u * (r.Fb - r.Fa));
    if (std::isnan(x) || (std::isfinite(x) && x >= r.a && x <= r.b && !(r.alpha > upper_far)))
        return x;
    return std::min(std::max(mu + sd * tail_quantile(r.alpha, r.beta, u), r.a), r.b);
}

// One draw per element of M, from uniforms drawn in one call; region(i)
// gives the truncation of element i.
template <class Region>
arma::mat each_draw(const arma::mat& M, const arma::mat& SD, Region region) {
    const arma::mat U = rndu_(M.n_rows, M.n_cols);
    arma::mat out(arma::size(M));
    for (arma::uword i = 0; i < M.n_elem; ++i) out(i) = inverted(M(i), SD(i), region(i), U(i));
    return out;
}

arma::mat below(const arma::mat& M, const arma::mat& SD, const arma::mat& B) {
    const arma::mat Beta = (B - M) / SD;
    const arma::mat F = cdfn_(Beta);
    return each_draw(M, SD,
                     [&](arma::uword i) { return region{-inf, B(i), -inf, Beta(i), 0.0, F(i)}; });
}

arma::mat filled(const arma::mat& M, double v) {
    return arma::mat(arma::size(M), arma::fill::value(v));
}

void not_smaller() { kv::printitem("a is not smaller than b"); }

}  // namespace

double rndnna_(double mu, double v, double b) {
    const double sd = std::sqrt(v);
    const double beta = (b - mu) / sd;
    const double F = cdfn_(beta);
    return inverted(mu, sd, region{-inf, b, -inf, beta, 0.0, F}, rndu_());
}

arma::mat rndnna_(const arma::mat& M, const arma::mat& V, const arma::mat& B) {
    return below(M, arma::sqrt(V), B);
}
arma::mat rndnna_(const arma::mat& M, const arma::mat& V, double b) {
    return below(M, arma::sqrt(V), filled(M, b));
}
arma::mat rndnna_(const arma::mat& M, double v, double b) {
    return below(M, filled(M, std::sqrt(v)), filled(M, b));
}

double rndnab_(double mu, double v, double a, double b) {
    const double sd = std::sqrt(v);
    const double alpha = (a - mu) / sd, beta = (b - mu) / sd;
    const double Fa = cdfn_(alpha), Fb = cdfn_(beta);
    if (!(a < b)) {
        not_smaller();
        return R_NaN;
    }
    return inverted(mu, sd, region{a, b, alpha, beta, Fa, Fb}, rndu_());
}

arma::mat rndnab_(const arma::mat& M, const arma::mat& V, double a, double b) {
    const arma::mat SD = arma::sqrt(V);
    const arma::mat Alpha = (a - M) / SD, Beta = (b - M) / SD;
    const arma::mat Fa = cdfn_(Alpha), Fb = cdfn_(Beta);
    if (!(a < b)) {
        not_smaller();
        return filled(M, R_NaN);
    }
    return each_draw(M, SD,
                     [&](arma::uword i) { return region{a, b, Alpha(i), Beta(i), Fa(i), Fb(i)}; });
}
