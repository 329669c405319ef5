/*
 * Rejection sampling: each pass turns two uniforms into a candidate, and only an accepted
 * candidate advances the output index, so the number of uniforms used per value is random.
 */
#include "distributions/smallgamma.h"

#include <cmath>

#include "distributions/gammavariates.h"
#include "distributions/rngscope.h"
#include "distributions/uniform.h"

arma::vec rndgale1_(int n, double a) {
    arma::vec out(n, arma::fill::zeros);
    // elsewhere the acceptance test never passes
    if (!(a > 0.0 && a <= 1.0)) {
        out.fill(R_NaN);
        return out;
    }
    const double e = 2.718281828459045, twoe = 0.7357588823428847;
    const double c = std::pow(a / e, 0.5 * a);  // the maximum of sqrt(h)
    const double bp = ((a + a) / e) / (e - a);
    kv::rngscope scope;
    for (int i = 0; i < n;) {
        const double u1 = rndu_();
        const double u2 = rndu_();
        const double u = u1 * c;
        const double w = ((bp + twoe) * u2 - twoe) / u;
        const double t = std::exp(w / a);
        // The ratio-of-uniforms test u^2 <= exp(w - t), taken in logs. For tiny a, t = exp(w / a)
        // can underflow to 0, hence the log value w / a below the cutoff.
        if (w - t >= std::log(u) + std::log(u)) out(i++) = a >= 0.01 ? t : w / a;
    }
    return out;
}

arma::mat rndgale1_(int r, int c, double a) {
    arma::mat out(r, c, arma::fill::zeros);
    for (int j = 0; j < c; ++j) out.col(j) = rndgale1_(r, a);
    return out;
}

arma::mat rndgnew_(int r, int c, double a) {
    return a > 1.0 ? rndg_(r, c, a) : rndgale1_(r, c, a);
}
