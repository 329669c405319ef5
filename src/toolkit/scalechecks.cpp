/*
 * Refuses arguments whose later products, quotients or squares would leave the range of doubles,
 * by throwing std::invalid_argument with the offending value and a remedy. Each check returns
 * silently when its argument passes and changes nothing, so a caller simply runs them in sequence
 * before the sampling. Some rely on an earlier check for their lower bounds, so the order of the
 * calls matters.
 */
#include "toolkit/scalechecks.h"

#include <cmath>
#include <stdexcept>

#include "toolkit/sweeps.h"

namespace kv {

namespace {

std::string pos1(arma::uword i) { return std::to_string(i + 1); }

// Both ends are included, and a NaN fails the comparisons and so counts as out of scale.
bool inscale(double v) { return v >= leastscale && v <= mostscale; }

const char* const scalerange = "[1e-150, 1e150]";

// v (what) within [lo, hi], written range; the message says what is
// represented there (why) and what to do (advice).
void checkwithin(const std::string& what, double v, double lo, double hi, const char* range,
                 const char* why, const char* advice) {
    // Written as a test for acceptance, so that a NaN falls through to the throw.
    if (v >= lo && v <= hi) return;
    throw std::invalid_argument(what + " = " + showvalue(v) + " is outside " + range + ", where " +
                                why + " are represented; " + advice);
}

}  // namespace

void checkcolumnscales(const std::string& what, const arma::mat& X) {
    checkfinite(what, X);
    // Without rows the mean square would be 0 / 0, a NaN that the range test below refuses.
    if (X.n_rows == 0) return;
    const double n = static_cast<double>(X.n_rows);
    for (arma::uword j = 0; j < X.n_cols; ++j) {
        // A column filled with 1e70 has mean square 1e140 and passes; one filled with 1e80 gives
        // 1e160 and is refused. A sum of squares that overflows to Inf is refused too.
        const double ms = arma::dot(X.col(j), X.col(j)) / n;
        if (ms == 0.0 || inscale(ms)) continue;
        throw std::invalid_argument(
            what + " column " + pos1(j) + ": its mean square x'x / n is " + showvalue(ms) +
            ", outside " + scalerange + ", where the prior precisions formed from its values "
            "(x'x / n scaled by lambda for a linear term), their inverses and the squares of "
            "its coefficients' draws are represented; rescale it");
    }
}

void checkvarscale(const meansd& a, double mean, double sd) {
    // This comes first because it keeps mean^2 between about 1e-300 and 1e300, so a zero sd^2
    // below gives Inf and not 0 / 0. With mean 1 and sd 1e-170, sd^2 is 0 and the ratio is Inf.
    checkwithin(a.meanarg(), mean, leastscale, mostscale, scalerange,
                "the variance's draws, of its order, and their squares",
                "rescale the data and the variance's prior together");
    // the shape less 2 as paramig_ forms it: Inf where sd^2 underflows to 0
    const double ratio = mean * mean / (sd * sd);
    if (!std::isfinite(ratio))
        throw std::invalid_argument(a.both() + " give the inverse-gamma prior the shape "
                                    "mean^2 / sd^2 + 2 with mean^2 / sd^2 = " +
                                    showvalue(ratio) + ": sd^2 underflows to 0; give a larger "
                                    "sd");
}

void checkkappa(const std::string& what, double kappa) {
    // At the upper end, kappa = 1e100 times a squared residual sum of 1e166 is 1e266, still below
    // the overflow near 1.8e308.
    checkwithin(what, kappa, 1e-100, 1e100, "[1e-100, 1e100]",
                "the cluster means' variances kappa s2, their posterior precisions n_c + 1 / kappa "
                "and the products kappa se^2 of the clusters' residual sums",
                "give kappa within it");
}

void checkerrordf(const std::string& what, double nu) {
    // Only infinity is refused here: a finite nu of 2 or less passes, so the lower bound rests on
    // the check made before.
    if (std::isinf(nu))
        throw std::invalid_argument(what + " is Inf: a t with infinite degrees of freedom is "
                                    "the Gaussian model; fit model \"gaussian\"");
}

void checktvariance(const std::string& what, double nu, double scale) {
    // The quotient is formed first, as scale * nu could overflow for a huge nu although the factor
    // is then close to 1. With nu = 2 + 1e-7 the factor is about 2e7, so a scale of 1e148 gives
    // about 2e155 and is refused.
    const double variance = scale * (nu / (nu - 2.0));
    if (variance <= 1e150) return;
    throw std::invalid_argument(what + ", " + showvalue(nu - 2.0) + " above 2, puts the t "
                                "errors' variance "
                                "tau2 nu / (nu - 2) at the order of " + showvalue(variance) +
                                " (the larger of y'y / n and s2mean, times nu / (nu - 2)), above "
                                "1e150, where its draws' squares overflow; rescale y and the "
                                "variance's prior, or give nu further from 2");
}

void checklinkdf(const std::string& what, double nu) {
    // Only +Inf gets the advice to fit the probit; -Inf goes on to the positivity check.
    if (std::isinf(nu) && nu > 0)
        throw std::invalid_argument(what + " is Inf: a t link with infinite degrees of freedom "
                                    "is the probit link; fit model \"gaussian\"");
    checkpositive(what, nu);
    checkdfabovemin(what, nu, toverflow);
}

}  // namespace kv
