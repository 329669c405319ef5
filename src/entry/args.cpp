#include "entry/args.h"
#include "basis/basis.h"
#include "basis/blocks.h"
#include "rdata/rdata.h"
#include "toolkit/argchecks.h"
#include "toolkit/sweeps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kv {

namespace {

void checklength(const arma::vec& v, const char* name, int pos, arma::uword J) {
    if (v.n_elem != J)
        throw std::invalid_argument(argname(name, pos) +
                                    " must have one element per prior block, " +
                                    std::to_string(J) + " (1 + ncol(W)), not " +
                                    std::to_string(v.n_elem));
}

// Whether every interval between the knots t holds at least 4 of the sorted
// values u: a cubic piece vanishing at 4 points of its interval vanishes on
// it, so then no spline but 0 vanishes at all of u, and the basis at u has
// full column rank.
bool fourperinterval(const arma::vec& u, const arma::vec& t) {
    for (arma::uword i = 1; i < t.n_elem; ++i) {
        const double* lo = std::lower_bound(u.begin(), u.end(), t(i - 1));
        if (std::upper_bound(lo, u.end(), t(i)) - lo < 4) return false;
    }
    return true;
}

// Column j of W, with S knots requested: a linear column (S <= 4) must not
// be all zero (its prior precision z'z / n is singular); a spline column
// needs a range, a knot grid of at least 4 knots, and values that determine
// the spline's coefficients: the reduced basis at its distinct values of full
// column rank (else G'G / n of its prior is singular).
void checksmoothcolumn(const arma::vec& z, int S, arma::uword j) {
    const std::string col = argname("W", 3) + " column " + std::to_string(j + 1);
    if (S <= 4) {
        if (!arma::any(z != 0.0))
            throw std::invalid_argument(col + " enters linearly (at most 4 knots) and is all "
                                        "zero: its prior precision z'z / n is singular");
        return;
    }
    if (z.min() == z.max())
        throw std::invalid_argument(col + " is constant (" + showvalue(z(0)) +
                                    "): a spline needs a range; give it at most 4 knots to "
                                    "enter linearly, or drop it");
    const arma::vec t = splineknots(z, S, 0), u = arma::unique(z);
    const arma::uword knots = t.n_elem;
    const std::string grid = col + " has " + std::to_string(u.n_elem) +
                             " distinct values: its grid for " + std::to_string(S) +
                             " knots holds " + std::to_string(knots);
    if (knots < 4)
        throw std::invalid_argument(grid + ", and a spline needs 4; give it at most 4 knots to "
                                           "enter linearly");
    const arma::uword rank =
        fourperinterval(u, t) ? knots - 1 : arma::rank(splinebasis(u, t, 1, 0, 1).B);
    if (rank < knots - 1)
        throw std::invalid_argument(
            grid + ", too many for them: a spline on " + std::to_string(knots) + " knots has " +
            std::to_string(knots - 1) + " coefficients, of which its values at these " +
            std::to_string(u.n_elem) + " determine only " + std::to_string(rank) +
            "; change its knot count, or give it at most 4 knots to enter linearly");
}

// The linear block's prior precision V0'V0 / n squares the condition of V0:
// its Cholesky factor, whose accuracy does not depend on the units of the
// columns, is reliable only where every singular value of V0 with its
// columns scaled to unit length exceeds sqrt(p eps) times the largest, so
// the rank is counted at that tolerance.
void checklinearrank(const arma::mat& V0) {
    const arma::uword p = V0.n_cols;
    arma::mat U = V0;
    for (arma::uword j = 0; j < p; ++j) {
        const double norm = arma::norm(U.col(j));
        if (norm > 0.0) U.col(j) /= norm;
    }
    const arma::vec s = arma::svd(U);
    const double tol = s(0) * std::sqrt(static_cast<double>(p) * arma::datum::eps);
    const arma::uword r = static_cast<arma::uword>(arma::accu(s > tol));
    if (r == p) return;
    std::string why = argname("V0", 2) +
                      " must have linearly independent columns (none all zero): its rank is " +
                      std::to_string(r) + " for " + std::to_string(p) + " columns";
    if (arma::rank(V0) == p)
        why += ", counting singular values of its columns scaled to unit length below " +
               showvalue(tol / s(0)) +
               " of the largest, where the linear block's prior precision V0'V0 / n cannot be "
               "factored";
    throw std::invalid_argument(why);
}

}  // namespace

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

void checkblocklengths(const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, arma::uword J) {
    checklength(lamstmean, "lamstmean", 6, J);
    checklength(lamstsd, "lamstsd", 7, J);
    checklength(cvec, "cvec", 8, J);
}

void checkknots(const arma::Col<int>& knots, arma::uword q) {
    const int most = 1000000;
    for (arma::uword j = 0; j < q && j < knots.n_elem; ++j)
        if (knots(j) > most)
            throw std::invalid_argument(argname("nknots", 4) + " asks for " +
                                        std::to_string(knots(j)) + " knots for covariate " +
                                        std::to_string(j + 1) + "; at most " +
                                        std::to_string(most) + " are allowed");
}

void checkdfabovetwo(int pos, double nu) {
    if (!(nu > 2.0))
        throw std::invalid_argument(argname("nu", pos) +
                                    " must exceed 2 for the t model: the error variance "
                                    "tau2 nu / (nu - 2) exists only then; not " +
                                    showvalue(nu));
}

void checkadditivedata(const additivedata& d) {
    const arma::uword n = d.y.n_elem, p = d.V0.n_cols, q = d.W.n_cols;
    if (n == 0) throw std::invalid_argument(argname("y", 1) + " has no observations");
    checkfinite(argname("y", 1), d.y);
    // the error variance's draws are of the order of y'y / n, and the
    // summaries square them
    const double meansquare = arma::dot(d.y, d.y) / static_cast<double>(n);
    if (!(meansquare <= 1e150))
        throw std::invalid_argument(argname("y", 1) + ": its mean square y'y / n is " +
                                    showvalue(meansquare) +
                                    ", above 1e150: the error variance's draws are of that "
                                    "order and their squares overflow; rescale y");
    checkrows(argname("V0", 2), d.V0.n_rows, n);
    if (p == 0)
        throw std::invalid_argument(argname("V0", 2) +
                                    " must have at least one column: the linear block");
    checkfinite(argname("V0", 2), d.V0);
    checkrows(argname("W", 3), d.W.n_rows, n);
    checkfinite(argname("W", 3), d.W);
    if (d.knots.n_elem < q)
        throw std::invalid_argument(argname("nknots", 4) +
                                    " must have one knot count per column of W, " +
                                    std::to_string(q) + ", not " + std::to_string(d.knots.n_elem));
    arma::uword means = p;
    for (arma::uword j = 0; j < q; ++j) means += d.knots(j) <= 4 ? 1 : 2;
    if (d.pmean.n_elem < means)
        throw std::invalid_argument(
            argname("pmean", 5) + " must hold " + std::to_string(means) +
            " prior means (one per column of V0, one per linear and two per spline column of W), "
            "not " + std::to_string(d.pmean.n_elem));
    checkfinite(argname("pmean", 5), d.pmean);
    for (arma::uword j = 0; j < q; ++j) checksmoothcolumn(d.W.col(j), d.knots(j), j);
    checklinearrank(d.V0);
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
    checkpositive(argname("cvec", 8), cvec);
    // lambda_j = lambda*_j / c_j scales block j of the prior precision; its
    // draws are squared in the summaries
    const double lo = 1e-150, hi = 1e150;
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
    checkblocklengths(d.lamstmean, d.lamstsd, d.c, d.W.n_cols + 1);
    checklamprior(d.lamstmean, d.lamstsd, d.c);
    checkknots(d.knots, d.W.n_cols);
    checkadditivedata(d);
    const arma::Col<int> knottype(d.W.n_cols, arma::fill::zeros);
    return makebasisdatOU_(d.V0, d.W, d.knots, knottype, d.pmean);
}

}  // namespace kv
