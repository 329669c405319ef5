/*
 * Works out the posterior of a conjugate Gaussian regression without sampling, and separately
 * simulates responses from the prior. The two functions share no state, and each checks its inputs
 * before any matrix work.
 */
#include "param/conjugate.h"

#include <cmath>
#include <stdexcept>

#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/argchecks.h"
#include "updates/updates.h"

vekreg gaussregc_(const arma::vec& y, const arma::mat& X, const arma::vec& b0, const arma::mat&,
                  const arma::mat& A, double s2mean, double s2sd) {
    kv::checkfinite(kv::argname("gaussregc_", "y", 1), y);
    kv::checkfinite(kv::argname("gaussregc_", "X", 2), X);
    kv::checkfinite(kv::argname("gaussregc_", "b0", 3), b0);
    kv::checkfinite(kv::argname("gaussregc_", "A", 5), A);
    kv::checkvarprior({"gaussregc_", "s2mean", "s2sd", 6}, s2mean, s2sd);
    const double n = static_cast<double>(y.n_elem);
    double nu0;
    const double d0 = paramig_(s2mean, s2sd, nu0);

    vekreg r;
    r.B1inv = A + X.t() * X;
    r.B1 = arma::inv(r.B1inv);
    r.b1 = r.B1 * (X.t() * y + A * b0);
    r.nu0 = nu0;
    r.d0 = d0;
    r.nu1 = n + nu0;
    // d0 + y'y + b0'A b0 - b1'B1inv b1, as the sum of the two quadratic forms
    // it equals, which do not cancel when y lies far from 0
    const arma::vec e = y - X * r.b1, u = r.b1 - b0;
    r.d1 = d0 + arma::dot(e, e) + arma::as_scalar(u.t() * A * u);
    // The two factors multiply to d1 / (nu1 - 2): d1 = 24 and nu1 = 14 give 24/14 * 14/12 = 2.
    r.B1cov = ((r.d1 / r.nu1) * r.B1) * (r.nu1 / (r.nu1 - 2.0));
    r.s2bar = igammsd_(r.nu1, r.d1, r.s2sd);

    r.pdfs2 = pdfig1_(r.s2bar, r.nu1 / 2.0, r.d1 / 2.0);
    r.pdfb = pdfmvn1_(r.b1, r.b1, r.B1inv / r.s2bar);
    r.loglik = likreg_(y, X, r.b1, r.s2bar);
    r.priorbeta = pdfmvn1_(r.b1, b0, A / r.s2bar);
    r.priors2 = pdfig1_(r.s2bar, nu0 / 2.0, d0 / 2.0);
    // Prior times likelihood over posterior is the same at every parameter point, so evaluating at
    // (b1, s2bar) does not alter the result. pdfb is conditional on s2bar, which makes pdfs2 +
    // pdfb a joint ordinate.
    r.logmarg = r.priorbeta + r.priors2 + r.loglik - (r.pdfs2 + r.pdfb);
    r.logmarg = kv::logmargsum(r.logmarg, {r.priorbeta, r.priors2, r.loglik, -r.pdfs2, -r.pdfb});
    return r;
}

vekysim gaussregcpriorysim_(const arma::mat& X, const arma::vec& b0, const arma::mat& V,
                            double s2mean, double s2sd, int R) {
    if (R < 1)
        throw std::invalid_argument("gaussregcpriorysim_(): needs R >= 1 replicates");
    kv::checkfinite(kv::argname("gaussregcpriorysim_", "X", 1), X);
    kv::checkfinite(kv::argname("gaussregcpriorysim_", "b0", 2), b0);
    kv::checkfinite(kv::argname("gaussregcpriorysim_", "V", 3), V);
    kv::checkvarprior({"gaussregcpriorysim_", "s2mean", "s2sd", 4}, s2mean, s2sd);
    const int n = static_cast<int>(X.n_rows), k = static_cast<int>(X.n_cols);
    // chol returns the upper factor; its transpose times standard normals has covariance V, and
    // the factor s below turns that into s2 V.
    const arma::mat Lt = arma::chol(V).t();
    // Inverse-gamma shape matching both moments: s2mean = 2 and s2sd = 1 give a = 6 and scale 5 *
    // 2 = 10, hence mean 10/5 = 2 and standard deviation 2/sqrt(4) = 1.
    const double a = s2mean * s2mean / (s2sd * s2sd) + 2.0;

    arma::vec S1(n, arma::fill::zeros), S2(n, arma::fill::zeros), y;
    for (int r = 0; r < R; ++r) {
        const double s2 = (a - 1.0) * s2mean / rndg_(a);
        const double s = std::sqrt(s2);
        const arma::vec beta = b0 + s * (Lt * rndn_(k));
        y = X * beta + s * rndn_(n);
        S1 += y;
        S2 += y % y;
    }
    vekysim out;
    out.ymean = S1 / R;
    // With R = 1 this is zero, so both band edges equal the mean.
    const arma::vec var = S2 / R - out.ymean % out.ymean;
    const arma::vec sd = arma::sqrt(arma::clamp(var, 0.0, arma::datum::inf));
    out.ylower = out.ymean - 2.0 * sd;
    out.yupper = out.ymean + 2.0 * sd;
    return out;
}
