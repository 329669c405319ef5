#include "param/sure.h"

#include <stdexcept>
#include <string>

#include "distributions/distributions.h"
#include "param/sureupdates.h"
#include "rdata/nse.h"
#include "updates/updates.h"
#include "toolkit/argchecks.h"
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
    out.nse = margnse_(arma::mat(w), 20);
    return out;
}

// The shapes of gausssure_'s arguments agree: one block size >= 1 per
// equation (column of Y), summing to at most the columns of X (the
// equations take its first K columns), X with the rows of Y, b0 and B0 of
// the stacked coefficients, Om0 d x d.
void checkequations(const arma::mat& Y, const arma::mat& X, const arma::Col<int>& k,
                    const arma::vec& b0, const arma::mat& B0, const arma::mat& Om0) {
    const auto bad = [](const char* name, int pos, const std::string& why) {
        throw std::invalid_argument(kv::argname("gausssure_", name, pos) + " " + why);
    };
    const arma::uword d = Y.n_cols;
    if (k.n_elem != d)
        bad("k", 3, "must hold one block size per equation (column of Y), " + std::to_string(d) +
                        ", not " + std::to_string(k.n_elem));
    long long K = 0;
    for (arma::uword j = 0; j < d; ++j) {
        if (k(j) < 1)
            bad("k", 3, "must hold block sizes >= 1; element " + std::to_string(j + 1) + " is " +
                            std::to_string(k(j)));
        K += k(j);
    }
    if (K > static_cast<long long>(X.n_cols))
        bad("k", 3, "must hold block sizes that sum to at most the " + std::to_string(X.n_cols) +
                        " columns of X; they sum to " + std::to_string(K));
    kv::checkrows(kv::argname("gausssure_", "X", 2), X.n_rows, Y.n_rows);
    const arma::uword Kb = static_cast<arma::uword>(K);
    if (b0.n_elem != Kb)
        bad("b0", 4, "must hold one prior mean per coefficient, " + std::to_string(Kb) +
                         ", not " + std::to_string(b0.n_elem));
    if (B0.n_rows != Kb || B0.n_cols != Kb)
        bad("B0", 5, "must be " + kv::shape(Kb, Kb) +
                         " (one row and column per coefficient); it is " +
                         kv::shape(B0.n_rows, B0.n_cols));
    if (Om0.n_rows != d || Om0.n_cols != d)
        bad("Om0", 7, "must be " + kv::shape(d, d) +
                          " (one row and column per equation); it is " +
                          kv::shape(Om0.n_rows, Om0.n_cols));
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
    checkequations(Y, X, k, b0, B0, Om0);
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
    if (n < 1 || y.n_elem % static_cast<arma::uword>(n) != 0)
        throw std::invalid_argument(
            "gausssure1_(): needs n >= 1 observations and n times the number of equations "
            "stacked responses");
    kv::checknsesweeps("gausssure1_", burn, m);
    kv::checkfinite(kv::argname("gausssure1_", "y", 1), y);
    kv::checkfinite(kv::argname("gausssure1_", "X", 3), X);
    kv::checkfinite(kv::argname("gausssure1_", "b0", 5), b0);
    kv::checkfinite(kv::argname("gausssure1_", "B0", 6), B0);
    kv::checkfinite(kv::argname("gausssure1_", "Om0", 8), Om0);
    const surerun a{y, n, static_cast<int>(y.n_elem / static_cast<arma::uword>(n)), K, X, b0, B0,
                    nu0, Om0, burn, m, 2000};
    arma::mat R0;
    return suresampler(a, R0);
}
