#include "param/sure.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "distributions/distributions.h"
#include "param/sureupdates.h"
#include "rdata/nse.h"
#include "updates/updates.h"
#include "toolkit/argchecks.h"
#include "toolkit/constants.h"
#include "toolkit/progress.h"
#include "toolkit/toolkit.h"

namespace {

// The cross-products of the equations' design rows X_j (rows j, j + d, ...)
// and responses y_j, formed once: sum_i X_i' W X_i = sum_jl W(j,l) X_j'X_l,
// and likewise for X_i' W y_i, so that a coefficient update costs
// O(d^2 K^2) instead of O(n d K^2).
struct surecross {
    arma::field<arma::mat> XX;
    arma::field<arma::vec> Xy;
    int d;

    // Needs y and X stacked by observation, d consecutive rows for each. The end of regspace is
    // inclusive: with d = 2 and n = 3, equation j = 1 takes rows 1, 3, 5.
    surecross(const arma::vec& y, int n, const arma::mat& X, int d) : XX(d, d), Xy(d, d), d(d) {
        const arma::uword db = static_cast<arma::uword>(d);
        arma::field<arma::mat> Xj(db);
        arma::field<arma::vec> yj(db);
        for (arma::uword j = 0; j < db; ++j) {
            const arma::uvec rows =
                arma::regspace<arma::uvec>(j, db, j + static_cast<arma::uword>(n - 1) * db);
            Xj(j) = X.rows(rows);
            yj(j) = y.elem(rows);
        }
        for (arma::uword j = 0; j < db; ++j)
            for (arma::uword l = 0; l < db; ++l) {
                XX(j, l) = Xj(j).t() * Xj(l);
                // Unlike XX, where block (l, j) is the transpose of block (j, l), Xy pairs the
                // design of j with the response of l, so both orders carry separate information.
                Xy(j, l) = Xj(j).t() * yj(l);
            }
    }

    // The posterior precision B1inv = B0inv + sum W(j,l) X_j'X_l and the
    // right-hand side r = c + sum W(j,l) X_j'y_l of its mean, written into
    // the caller's buffers; for d = 1 with the precision 1/(1/W(0,0)).
    void precision(const arma::mat& W, const arma::vec& c, const arma::mat& B0inv,
                   arma::mat& B1inv, arma::vec& r) const {
        if (d == 1) {
            const double h = 1.0 / (1.0 / W(0, 0));
            B1inv = B0inv + h * XX(0, 0);
            r = c + h * Xy(0, 0);
            return;
        }
        B1inv = B0inv;
        r = c;
        for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l) {
                B1inv += W(j, l) * XX(j, l);
                r += W(j, l) * Xy(j, l);
            }
    }

    // betasureupdate_ from the cross-products.
    arma::mat update(const arma::mat& W, const arma::vec& c, const arma::mat& B0inv, arma::vec& b1,
                     arma::mat& B1) const {
        // The return value is the precision, not the covariance: the caller passes it on to the
        // normal log density, while b1 and B1 come back through the references.
        arma::mat B1inv;
        arma::vec r;
        precision(W, c, B0inv, B1inv, r);
        if (d == 1) {
            B1 = invpd_(B1inv);
            b1 = B1 * r;
            return B1inv;
        }
        b1 = arma::solve(B1inv, r);
        B1 = invpd_(B1inv);
        return B1inv;
    }
};

// Arguments of one run. The reference members copy nothing, so the objects they are bound to must
// outlive the sampler call; K is the total number of coefficients over the equations.
struct surerun {
    const arma::vec& y;
    int n, d, K;
    const arma::mat& X;
    const arma::vec& b0;
    const arma::mat& B0;
    double nu0;
    const arma::mat& Om0;
    int burn, m, every;
};

// The progress block after printifblockcloses's line.
void printsuresweep(const arma::vec& beta, const arma::vec& omega) {
    kv::printitem("this is beta");
    kv::printitem(beta);
    kv::printitem("this is omega");
    kv::printitem(omega);
    kv::printstars();
}

// The rounding of a Wishart log density pdfwish1_(W, Rinv, nu) of d x d
// matrices: it sums terms of order nu d log(nu) (nu / 2 log|Rinv|,
// log Gamma_d(nu / 2), nu d / 2 log 2, (nu - d - 1) / 2 log|W| and
// tr(W Rinv) / 2) that cancel to a value of order d^2 log(nu), so its
// absolute error is about eps times the sum of their magnitudes.
double wishartrounding(const arma::mat& W, const arma::mat& Rinv, double nu) {
    const double d = static_cast<double>(W.n_rows), h = 0.5 * nu;
    const double terms = h * d * kv::ln2 + std::abs(lnmgamma_(static_cast<int>(W.n_rows), h)) +
                         h * std::abs(arma::log_det_sympd(Rinv)) +
                         0.5 * std::abs(nu - d - 1.0) * std::abs(arma::log_det_sympd(W)) +
                         0.5 * std::abs(arma::trace(W * Rinv));
    return arma::datum::eps * terms;
}

// The largest rounding of the ordinates priorom and pdfom, together, that
// leaves the log marginal likelihood within a tenth of a log unit; past it
// (nu0 beyond about 1e12 for two equations) their difference, which tends
// to a finite limit as the prior pins Omega at Om0, is lost to rounding.
constexpr double ordinaterounding = 0.1;

veksure suresampler(const surerun& a, arma::mat& R0) {
    const int n = a.n, d = a.d, K = a.K, m = a.m;
    const arma::uword Kb = static_cast<arma::uword>(K), q = static_cast<arma::uword>(d * (d + 1) / 2),
                      mb = static_cast<arma::uword>(m);
    const arma::mat B0inv = invpd_(a.B0);
    const arma::vec B0invb0 = B0inv * a.b0;
    R0 = paramwish_(a.nu0, a.Om0);
    const arma::mat R0inv = invpd_(R0);
    const surecross C(a.y, n, a.X, d);

    veksure out;
    out.betam.zeros(Kb, mb);
    out.omegam.zeros(q, mb);
    arma::mat Wd(q, mb, arma::fill::zeros), Sd(q, mb, arma::fill::zeros);

    kv::rngscope scope;
    arma::mat W = rndw_(a.nu0, R0);
    arma::vec r, s;
    arma::mat B1inv;
    double nu1 = 0.0, unused = 0.0;
    for (int j = -a.burn; j < m; ++j) {
        // b1 + chol(B1)'z from one factorisation of B1inv, without B1
        C.precision(W, B0invb0, B0inv, B1inv, r);
        const arma::vec beta = kv::covariancedraw(B1inv, r, K, arma::vec(), 0, unused);
        const arma::mat R1 = ominvsureupdate_(a.y, n, a.X, K, beta, d, a.nu0, R0inv, nu1, s);
        W = rndw_(nu1, R1);
        const arma::vec omega = vech_(invpd_(W));
        if (kv::printifblockcloses(a.burn, j, a.every)) printsuresweep(beta, omega);
        if (j >= 0) {
            const arma::uword t = static_cast<arma::uword>(j);
            out.betam.col(t) = beta;
            Wd.col(t) = vech_(W);
            out.omegam.col(t) = omega;
            Sd.col(t) = s;
        }
    }

    const arma::vec betastar = arma::median(out.betam, 1);
    const arma::mat Wstar = xpnd_(arma::vec(arma::median(Wd, 1)));
    const arma::mat Omstar = invpd_(Wstar);

    arma::rowvec lw(mb), w;
    for (arma::uword t = 0; t < mb; ++t)
        lw(t) = pdfwish1_(Wstar, R0inv + xpnd_(arma::vec(Sd.col(t))), n + a.nu0);
    out.pdfom = pdfavg_(lw, w);

    arma::vec b1star;
    arma::mat B1star;
    const arma::mat B1invstar = C.update(Wstar, B0invb0, B0inv, b1star, B1star);
    out.pdfb = pdfmvn1_(betastar, b1star, B1invstar);
    out.loglik = liksure_(a.y, n, d, a.X, betastar, Omstar);
    out.priorbeta = pdfmvn1_(betastar, a.b0, B0inv);
    out.priorom = pdfwish1_(Wstar, R0inv, a.nu0);
    out.logmarg = (out.priorbeta + out.priorom + out.loglik) - (out.pdfom + out.pdfb);
    // a nu0 so large that the Wishart ordinates' terms swamp their
    // difference: the prior is proper and the draws are right, but the
    // estimate is not known to the tenth
    const double rounding =
        wishartrounding(Wstar, R0inv, a.nu0) +
        wishartrounding(Wstar, R0inv + xpnd_(arma::vec(Sd.col(mb - 1))), n + a.nu0);
    out.nse = rounding > ordinaterounding ? arma::datum::inf : margnse_(arma::mat(w), 20);
    return out;
}

[[noreturn]] void badsure(const char* who, const char* name, int pos, const std::string& why) {
    throw std::invalid_argument(kv::argname(who, name, pos) + " " + why);
}

// The priors of both samplers, b0 at argument b0pos and B0, nu0 and Om0
// after it: b0 and B0 of the K coefficients, B0 positive definite, nu0
// finite and above d + 1 (where the prior mean Om0 of Omega exists and R0
// = ((nu0 - d - 1) Om0)^-1 is positive definite), Om0 a d x d positive
// definite covariance.
void checksurepriors(const char* who, int b0pos, arma::uword K, arma::uword d,
                     const arma::vec& b0, const arma::mat& B0, double nu0,
                     const arma::mat& Om0) {
    if (b0.n_elem != K)
        badsure(who, "b0", b0pos, "must hold one prior mean per coefficient, " +
                                      std::to_string(K) + ", not " + std::to_string(b0.n_elem));
    kv::checkcovariance(kv::argname(who, "B0", b0pos + 1), B0, K, "coefficient");
    const double least = static_cast<double>(d) + 1.0;
    if (!(std::isfinite(nu0) && nu0 > least))
        badsure(who, "nu0", b0pos + 2,
                "must be finite and exceed d + 1 = " + kv::showvalue(least) +
                    " (d equations), where the Wishart prior's mean of Omega, Om0, exists; "
                    "not " + kv::showvalue(nu0));
    kv::checkcovariance(kv::argname(who, "Om0", b0pos + 3), Om0, d, "equation");
}

// The shapes of gausssure_'s arguments agree: one block size >= 1 per
// equation (column of Y), summing to at most the columns of X (the
// equations take its first K columns), X with the rows of Y, and the
// priors of the K coefficients and d equations.
void checkequations(const arma::mat& Y, const arma::mat& X, const arma::Col<int>& k,
                    const arma::vec& b0, const arma::mat& B0, double nu0, const arma::mat& Om0) {
    const char* who = "gausssure_";
    const arma::uword d = Y.n_cols;
    if (k.n_elem != d)
        badsure(who, "k", 3, "must hold one block size per equation (column of Y), " +
                                 std::to_string(d) + ", not " + std::to_string(k.n_elem));
    long long K = 0;
    for (arma::uword j = 0; j < d; ++j) {
        if (k(j) < 1)
            badsure(who, "k", 3, "must hold block sizes >= 1; element " + std::to_string(j + 1) +
                                     " is " + std::to_string(k(j)));
        K += k(j);
    }
    if (K > static_cast<long long>(X.n_cols))
        badsure(who, "k", 3, "must hold block sizes that sum to at most the " +
                                 std::to_string(X.n_cols) + " columns of X; they sum to " +
                                 std::to_string(K));
    kv::checkrows(kv::argname(who, "X", 2), X.n_rows, Y.n_rows);
    checksurepriors(who, 4, static_cast<arma::uword>(K), d, b0, B0, nu0, Om0);
}

// The stacked layout of gausssure1_: K >= 1 coefficients, the columns of X,
// and X with a row per stacked response; then the priors.
void checkstacked(const arma::vec& y, const arma::mat& X, int K, int d, const arma::vec& b0,
                  const arma::mat& B0, double nu0, const arma::mat& Om0) {
    const char* who = "gausssure1_";
    if (K < 1 || static_cast<arma::uword>(K) != X.n_cols)
        badsure(who, "K", 4, "must be the number of coefficients, the " +
                                 std::to_string(X.n_cols) + " columns of X (argument 3), and "
                                 "at least 1; not " + std::to_string(K));
    if (X.n_rows != y.n_elem)
        badsure(who, "X", 3, "must have " + std::to_string(y.n_elem) +
                                 " rows, one per stacked response of y; it has " +
                                 std::to_string(X.n_rows));
    checksurepriors(who, 5, static_cast<arma::uword>(K), static_cast<arma::uword>(d), b0, B0,
                    nu0, Om0);
}

}  // namespace

veksure gausssure_(const arma::mat& Y, const arma::mat& X, const arma::Col<int>& k,
                   const arma::vec& b0, const arma::mat& B0, double nu0, const arma::mat& Om0,
                   int burn, int m) {
    if (Y.n_rows < 1)
        throw std::invalid_argument("gausssure_(): needs n >= 1 observations");
    kv::checknsesweeps("gausssure_", burn, m);
    kv::checkfinite(kv::argname("gausssure_", "Y", 1), Y);
    kv::checkfinite(kv::argname("gausssure_", "X", 2), X);
    kv::checkfinite(kv::argname("gausssure_", "b0", 4), b0);
    kv::checkfinite(kv::argname("gausssure_", "B0", 5), B0);
    kv::checkfinite(kv::argname("gausssure_", "Om0", 7), Om0);
    checkequations(Y, X, k, b0, B0, nu0, Om0);
    const arma::vec y = vecr_(Y);
    const arma::mat Xs = suremat_(X, k);
    const surerun a{y,  static_cast<int>(Y.n_rows), static_cast<int>(Y.n_cols),
                    static_cast<int>(arma::accu(k)), Xs, b0, B0, nu0, Om0, burn, m, 1000};
    arma::mat R0;
    veksure out = suresampler(a, R0);
    out.R0 = R0;
    return out;
}

veksure gausssure1_(const arma::vec& y, int n, const arma::mat& X, int K, const arma::vec& b0,
                    const arma::mat& B0, double nu0, const arma::mat& Om0, int burn, int m) {
    if (n < 1 || y.n_elem == 0 || y.n_elem % static_cast<arma::uword>(n) != 0)
        throw std::invalid_argument(
            "gausssure1_(): needs n >= 1 observations and n times the number of equations "
            "stacked responses");
    kv::checknsesweeps("gausssure1_", burn, m);
    kv::checkfinite(kv::argname("gausssure1_", "y", 1), y);
    kv::checkfinite(kv::argname("gausssure1_", "X", 3), X);
    kv::checkfinite(kv::argname("gausssure1_", "b0", 5), b0);
    kv::checkfinite(kv::argname("gausssure1_", "B0", 6), B0);
    kv::checkfinite(kv::argname("gausssure1_", "Om0", 8), Om0);
    const int d = static_cast<int>(y.n_elem / static_cast<arma::uword>(n));
    checkstacked(y, X, K, d, b0, B0, nu0, Om0);
    const surerun a{y, n, d, K, X, b0, B0, nu0, Om0, burn, m, 2000};
    arma::mat R0;
    return suresampler(a, R0);
}
