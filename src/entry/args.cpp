#include "entry/args.h"
#include "basis/basis.h"
#include "rdata/rdata.h"
#include "toolkit/argchecks.h"
#include "toolkit/scalechecks.h"
#include "toolkit/sweeps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kv {

additivedata additiveargs(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                           SEXP lamstsd, SEXP cvec) {
    additivedata d;
    d.y = rtoaclone_(y);
    d.V0 = rtoAclone_(V0);
    d.W = rtoAclone_(W);
    d.knots = rtoAi_(nknots);
    d.pmean = rtoa_(pmean);
    d.lamstmean = rtoa_(lamstmean);
    d.lamstsd = rtoa_(lamstsd);
    d.c = rtoaclone_(cvec);
    return d;
}

// NA_INTEGER is the smallest int, so it is tested before the sign and size tests, which would
// otherwise report it as -2147483648. The smallest values accepted are n0 = 0 and m = 21.
void checkfitsweeps(int n0, int m, int n0pos, int mpos) {
    const std::string range = " must be a finite number within the integer range";
    if (n0 == NA_INTEGER) throw std::invalid_argument(argname("n0", n0pos) + range);
    if (m == NA_INTEGER) throw std::invalid_argument(argname("m", mpos) + range);
    if (n0 < 0)
        throw std::invalid_argument(argname("n0", n0pos) + " must not be negative, not " +
                                    std::to_string(n0));
    if (m <= 20)
        throw std::invalid_argument(argname("m", mpos) +
                                    " must exceed 20, the lag window of the numerical standard "
                                    "error, not " + std::to_string(m));
}

void checkdfabovetwo(int pos, double nu) {
    // Written as a negation so that NaN fails too.
    if (!(nu > 2.0))
        throw std::invalid_argument(argname("nu", pos) +
                                    " must exceed 2 for the t model: the error variance "
                                    "tau2 nu / (nu - 2) exists only then; not " +
                                    showvalue(nu));
}

fitshape additiveshape(const additivedata& d, const vekreg& S, fitmodel model) {
    arma::uword widest = 0;
    for (arma::uword j = 1; j < S.bsizes.n_elem; ++j)
        widest = std::max(widest, static_cast<arma::uword>(S.bsizes(j)));
    return {static_cast<double>(d.y.n_elem), static_cast<double>(d.V0.n_cols + d.W.n_cols),
            static_cast<double>(S.B.n_cols), static_cast<double>(S.bsizes.n_elem),
            static_cast<double>(widest), model};
}

double drawsmemory(int m, arma::uword k, arma::uword s2rows, arma::uword J) {
    const double G = static_cast<double>(m), rows = static_cast<double>(k + s2rows + J),
                 table = static_cast<double>(std::max({k, s2rows, J}));
    // beside the draws, held throughout (by the sampler, then by R, whose
    // collector lets about as much garbage pile up beside them), the
    // largest of: the sampler's chains of the smoothing precisions'
    // posterior pairs and its ordinate rows; a table's transposed copy and
    // its coda copy; coda's fit of one chain
    const double beside = std::max({8.0 * G * (3.0 * static_cast<double>(J) + 10.0),
                                    8.0 * G * 2.0 * table, ineffmemory(G)});
    // and R's own working memory, measured at about 25 MiB on short runs
    return 2.0 * 8.0 * G * rows + beside + 32.0 * 1048576.0;
}

double observationsheld(const fitshape& f) {
    // y, V0 and W converted; B and its blocks
    return 8.0 * f.n * (1.0 + f.datacols + 2.0 * f.k);
}

double observationsmemory(const fitshape& f) {
    // doubles per observation of the model's working arrays: the residuals;
    // the probit's latent data, means and weights; [B, y] reweighted, the
    // weights and residuals of t errors, and the t link's latent data and
    // means beside them; the dpm's [B, 1] reweighted, cluster pairs and their
    // copy, residuals, sds, weights, means and labels, and the likelihood
    // estimator's copies, ordering and densities
    double work = 0.0;
    switch (f.model) {
        case fitmodel::gaussian: work = 2.0; break;
        case fitmodel::probit: work = 4.0; break;
        case fitmodel::t: work = f.k + 4.0; break;
        case fitmodel::tlink: work = f.k + 6.0; break;
        case fitmodel::dpm: work = f.k + 25.0; break;
    }
    // R's copies of V0, W, B and the blocks; ghat, gsd and the widest
    // block's transient
    const double result = f.datacols + 2.0 * f.k + 2.0 * (f.J - 1.0) + f.widest;
    return observationsheld(f) + 1.1 * 8.0 * f.n * (result + work);
}

double fitmemory(int m, const fitshape& f) {
    const arma::uword k = static_cast<arma::uword>(f.k), J = static_cast<arma::uword>(f.J);
    const arma::uword s2rows = f.model == fitmodel::dpm ? k
                               : f.model == fitmodel::gaussian || f.model == fitmodel::t ? 1
                                                                                         : 0;
    return drawsmemory(m, k, s2rows, J) + observationsmemory(f);
}

void checkfitmemory(int m, int mpos, const fitshape& f) {
    checkdrawmemory(argname("m", mpos), m, f.n, fitmemory(m, f) - observationsheld(f),
                    std::max(f.k, f.J));
}

void checklamprior(const arma::vec& lamstmean, const arma::vec& lamstsd, const arma::vec& cvec) {
    checkgammaprior({nullptr, "lamstmean", "lamstsd", 6}, lamstmean, lamstsd);
    // Must precede the loop below, which divides by cvec.
    checkpositive(argname("cvec", 8), cvec);
    // lambda_j = lambda*_j / c_j scales block j of the prior precision; its
    // draws are squared in the summaries
    const double lo = 1e-150, hi = 1e150;
    // Each ratio is tested by negation, so NaN is rejected, and the mean is reported before the
    // sd. A prior mean of 1 with c = 1e-151 gives 1e151 and is refused, although both inputs are
    // positive and finite.
    for (arma::uword j = 0; j < cvec.n_elem; ++j)
        for (double v : {lamstmean(j) / cvec(j), lamstsd(j) / cvec(j)})
            if (!(v >= lo && v <= hi))
                throw std::invalid_argument(
                    argname("cvec", 8) + ": element " + std::to_string(j + 1) + " (" +
                    showvalue(cvec(j)) +
                    ") puts the prior mean or sd of lambda = lambda* / c at " +
                    showvalue(v) +
                    ", outside [1e-150, 1e150] where the draws and their squares "
                    "are represented; rescale lamstmean, lamstsd and cvec together");
}

vekreg additivebasis(const additivedata& d, int n0, int m, int n0pos, int mpos) {
    checkfitsweeps(n0, m, n0pos, mpos);
    checkblocklengths(nullptr, d.lamstmean, d.lamstsd, d.c, d.W.n_cols + 1, 6);
    checklamprior(d.lamstmean, d.lamstsd, d.c);
    const additiveinput a{nullptr, d.y, d.V0, d.W, d.knots, nullptr, d.pmean, 5};
    checkadditiveinput(a);
    return namedbasis(a);
}

}  // namespace kv
