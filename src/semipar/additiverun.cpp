#include "semipar/additiverun.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "basis/basis.h"
#include "distributions/distributions.h"
#include "rdata/nse.h"
#include "toolkit/argchecks.h"
#include "toolkit/constants.h"
#include "toolkit/progress.h"
#include "updates/updates.h"

namespace kv {

void checkadditive(const char* who, const additivecall& a, const arma::vec& lamstmean,
                   const arma::vec& lamstsd, const arma::vec& cvec, int lampos) {
    checkfinite(argname(who, "y", 1), a.y);
    checkfinite(argname(who, "B", 2), a.B);
    checkfinite(argname(who, "beta0r_", 3), a.beta0r_);
    checkfinite(argname(who, "beta0f", 4), a.beta0f);
    checkfinite(argname(who, "A0inv_", 5), a.A0inv_);
    checkfinite(argname(who, "L0pf_", 9), a.L0pf_);
    checksquares(argname(who, "y", 1), a.y);
    checkgammaprior({who, "lamstmean", "lamstsd", lampos}, lamstmean, lamstsd);
    checkpositive(argname(who, "cvec", lampos + 2), cvec);
    checkblocks(who, a, lamstmean, lamstsd, cvec, lampos);
}

namespace {

[[noreturn]] void badrecord(const std::string& what, const std::string& why) {
    throw std::invalid_argument(what + " " + why);
}

std::string count(arma::uword n) { return std::to_string(n); }

}  // namespace

void checkblocks(const char* who, const additivecall& a, const arma::vec& lamstmean,
                 const arma::vec& lamstsd, const arma::vec& cvec, int lampos) {
    checkhasrows(argname(who, "B", 2), a.B.n_rows);
    const std::string sizes = argname(who, "bsizes", 10);
    const arma::uword J = a.bsizes.n_elem, k = a.B.n_cols;
    if (J == 0) badrecord(sizes, "must hold at least one block size");
    for (arma::uword j = 0; j < J; ++j)
        if (a.bsizes(j) < 1)
            badrecord(sizes, "must hold block sizes >= 1; element " + count(j + 1) + " is " +
                                 std::to_string(a.bsizes(j)));
    const long long total = arma::accu(arma::conv_to<arma::Col<long long>>::from(a.bsizes));
    if (total != static_cast<long long>(k))
        badrecord(sizes, "must hold block sizes that sum to the " + count(k) +
                             " columns of B; they sum to " + std::to_string(total));
    const std::string means = argname(who, "beta0f", 4), factors = argname(who, "L0pf_", 9);
    const std::string blocks = " one entry per block of bsizes, " + count(J);
    if (a.beta0f.n_elem < J)
        badrecord(means, "must hold" + blocks + "; it holds " + count(a.beta0f.n_elem));
    if (a.L0pf_.n_elem < J)
        badrecord(factors, "must hold" + blocks + "; it holds " + count(a.L0pf_.n_elem));
    for (arma::uword j = 0; j < J; ++j) {
        const arma::uword s = static_cast<arma::uword>(a.bsizes(j));
        const std::string entry = "entry " + count(j + 1);
        if (a.beta0f(j).n_elem != s)
            badrecord(means, entry + " must hold the " + count(s) + " prior means of block " +
                                 count(j + 1) + " (bsizes); it holds " +
                                 count(a.beta0f(j).n_elem));
        const arma::mat& L = a.L0pf_(j);
        if (L.n_rows != s || L.n_cols != s)
            badrecord(factors, entry + " must be the " + shape(s, s) +
                                   " Cholesky factor of block " + count(j + 1) +
                                   " (bsizes); it is " + shape(L.n_rows, L.n_cols));
        for (arma::uword i = 0; i < s; ++i)
            if (!(L(i, i) > 0.0))
                badrecord(factors, entry + " must be a Cholesky factor, with a positive "
                                           "diagonal; its row " + count(i + 1) + ", column " +
                                           count(i + 1) + " is " + showvalue(L(i, i)));
    }
    const struct {
        const char* name;
        const arma::vec& v;
    } perblock[] = {{"lamstmean", lamstmean}, {"lamstsd", lamstsd}, {"cvec", cvec}};
    for (int i = 0; i < 3; ++i)
        if (perblock[i].v.n_elem < J)
            badrecord(argname(who, perblock[i].name, lampos + i),
                      "must have one element per block of bsizes, " + count(J) + "; it has " +
                          count(perblock[i].v.n_elem));
}

void checktwoblocks(const char* who, const arma::vec& y, const arma::mat& B,
                    const arma::field<arma::mat>& A0invf, const char* name, int pos,
                    bool further) {
    checksquares(argname(who, "y", 1), y);
    checkhasrows(argname(who, "B", 2), B.n_rows);
    if (A0invf.n_elem < 2) return;
    const arma::mat &A1 = A0invf(0), &A2 = A0invf(1);
    const arma::uword k = A1.n_cols + A2.n_cols;
    if (A1.is_square() && A2.is_square() && (further ? k <= B.n_cols : k == B.n_cols)) return;
    badrecord(argname(who, name, pos),
              "must hold two square block precisions whose sizes sum to " +
                  std::string(further ? "at most " : "") + "the " + count(B.n_cols) +
                  " columns of B; they are " + shape(A1.n_rows, A1.n_cols) + " and " +
                  shape(A2.n_rows, A2.n_cols));
}

blockprior::blockprior(int k, const arma::vec& beta0r_, const arma::field<arma::vec>& beta0f,
                       const arma::mat& A0inv_, const arma::field<arma::mat>& L0pf_,
                       const arma::Col<int>& bsizes, const arma::vec& lamstmean,
                       const arma::vec& lamstsd, const arma::vec& cvec)
    : beta0r_(beta0r_),
      beta0f(beta0f),
      A0inv_(A0inv_),
      L0pf_(L0pf_),
      bsizes(bsizes),
      lamstmean(lamstmean),
      cvec(cvec),
      k(k),
      J(static_cast<int>(bsizes.n_elem)) {
    lamstd0 = paramgv_(lamstmean, lamstsd, lamstnu0);
}

twoblocks::twoblocks(const arma::vec& beta0r_, const arma::field<arma::mat>& A0invf) {
    const arma::mat &A1 = A0invf(0), &A2 = A0invf(1);
    const arma::uword k1 = A1.n_cols, k2 = A2.n_cols;
    bsizes = {static_cast<int>(k1), static_cast<int>(k2)};
    beta0f.set_size(2);
    beta0f(0) = beta0r_.rows(0, k1 - 1);
    beta0f(1) = beta0r_.rows(k1, k1 + k2 - 1);
    L0pf_.set_size(2);
    L0pf_(0) = arma::chol(A1);
    L0pf_(1) = arma::chol(A2);
}

void twoblockmembers(vekreg& r, const runtail& T) {
    r.lambar1 = r.lambar(0);
    r.lambar2 = r.lambar(1);
    const auto prior = [&](arma::uword j) {
        if (!arma::any(T.moved == j)) return 0.0;
        return pdfg1_(T.lamstbar(j), r.lamstnu0(j) / 2.0, r.lamstd0(j) / 2.0);
    };
    r.priorlamst1 = prior(0);
    r.priorlamst2 = prior(1);
    r.lambar.reset();
    r.priorlamst = r.nu0 = r.d0 = vekreg::unset;
}

void scaledprior(const blockprior& P, const arma::vec& lambda, arma::mat& B0inv,
                 arma::vec& B0invb0) {
    kv::scaleblocks(P.A0inv_, lambda, P.bsizes, P.k, P.J, B0inv);
    B0invb0 = B0inv * P.beta0r_;
}

regimes split(const arma::vec& y, const arma::mat& X, int tau) {
    regimes R;
    const arma::uword last = y.n_elem - 1;
    R.ya = y.rows(0, static_cast<arma::uword>(tau - 1));
    R.yb = y.rows(static_cast<arma::uword>(tau), last);
    R.Xa = X.rows(0, static_cast<arma::uword>(tau - 1));
    R.Xb = X.rows(static_cast<arma::uword>(tau), last);
    R.na = tau;
    R.nb = static_cast<int>(y.n_elem) - tau;
    return R;
}

vekreg conjugatestart(const blockprior& P, const regcross& C, int n, double nu0, double d0) {
    arma::mat B0inv;
    arma::vec B0invb0;
    scaledprior(P, P.lamstmean / P.cvec, B0inv, B0invb0);
    // the draw's scale d0 + y'y + b0'B0inv b0 - b1'P1 b1, as betas2reggen1_
    // forms it, cancels where the fit is close beside a large response and
    // prior mean (y + 1e8 with an intercept's prior mean of 1e8); there it is
    // formed from the residual and the prior's quadratic form at b1
    const arma::mat P1 = C.XX + B0inv;
    const arma::vec rhs = C.Xy + B0invb0;
    const arma::vec b1 = arma::inv(P1) * rhs;
    const double q0 = arma::as_scalar(P.beta0r_.t() * B0inv * P.beta0r_);
    const double q1 = arma::as_scalar(b1.t() * P1 * b1);
    const double scale = (q0 - q1) + (d0 + C.yy);
    const arma::vec none;
    if (scale > 1e-6 * (std::abs(q0) + std::abs(q1) + d0 + C.yy))
        return betas2reggen1_(C.yy, C.Xy, n, C.XX, P.k, P.beta0r_, B0invb0, B0inv, nu0, d0, none,
                              0.0, 0);
    const arma::vec e = b1 - P.beta0r_;
    const double exact = d0 + C.sse(b1) + arma::as_scalar(e.t() * B0inv * e);
    vekreg out;
    out.s2draw = (exact / 2.0) / rndg_((n + nu0) / 2.0);
    double unused;
    out.betadraw = covariancedraw(P1 / out.s2draw, rhs / out.s2draw, P.k, none, 0, unused);
    return out;
}

vekreg conjugatestart(const blockprior& P, const arma::vec& y, const arma::mat& B, double nu0,
                      double d0) {
    return conjugatestart(P, regcross(B, y), static_cast<int>(y.n_elem), nu0, d0);
}

lamchain lamchainstart(const blockprior& P, int m) {
    lamchain L;
    L.lambda = P.lamstmean / P.cvec;
    L.nu0 = P.lamstnu0;
    L.d0 = P.lamstd0;
    for (arma::mat* d : {&L.lamd, &L.lamstd, &L.nu1d, &L.d1d}) d->zeros(P.J, m);
    return L;
}

void lamchaindraw(const arma::vec& beta, const blockprior& P, int i, lamchain& L, double s2) {
    L.nu1.zeros(P.J);
    L.d1.zeros(P.J);
    L.lambda.zeros(P.J);
    // c_j s2 divides block j's quadratic form; lambda stays lambda* / c_j
    // (for s2 = 1 the very values lamstgen_ writes)
    L.lamst = lamstgen_(beta, P.beta0f, P.L0pf_, P.bsizes, P.lamstnu0, P.lamstd0, P.J,
                        P.cvec * s2, L.nu1, L.d1, L.lambda);
    L.lambda = L.lamst / P.cvec.head(P.J);
    if (i < 0) return;
    L.lamd.col(i) = L.lambda;
    L.lamstd.col(i) = L.lamst;
    L.nu1d.col(i) = L.nu1;
    L.d1d.col(i) = L.d1;
}

double ordlamst(const arma::vec& lamstbar, const arma::mat& nu1, const arma::mat& d1,
                const arma::uvec& blocks, arma::rowvec& w) {
    arma::rowvec acc(nu1.n_cols, arma::fill::zeros);
    for (const arma::uword j : blocks)
        acc += pdfg1r_(lamstbar(j), nu1.row(j) / 2.0, d1.row(j) / 2.0);
    return pdfavg_(acc, w);
}

double priorlamstsum(const arma::vec& lamstbar, const arma::vec& lamstnu0, const arma::vec& lamstd0,
                     const arma::uvec& blocks) {
    double s = 0.0;
    for (const arma::uword j : blocks)
        s += pdfg1_(lamstbar(j), 0.5 * lamstnu0(j), 0.5 * lamstd0(j));
    return s;
}

arma::uvec movedblocks(const arma::vec& lamstbar, const lamchain& L) {
    std::vector<arma::uword> moved;
    for (arma::uword j = 0; j < lamstbar.n_elem; ++j) {
        const double prior = pdfg1_(lamstbar(j), 0.5 * L.nu0(j), 0.5 * L.d0(j));
        const bool fixed = !(std::fabs(prior) <= kv::cancelbound) && std::isfinite(prior) &&
                           arma::all(L.nu1d.row(j) == L.nu0(j)) &&
                           arma::all(L.d1d.row(j) == L.d0(j));
        if (!fixed) moved.push_back(j);
    }
    return arma::uvec(moved);
}

runtail runtailstart(const arma::mat& betad, const lamchain& L, int rows) {
    runtail T;
    T.betabar = arma::mean(betad, 1);
    T.lambar = arma::mean(L.lamd, 1);
    T.lamstbar = arma::mean(L.lamstd, 1);
    T.O.set_size(rows, betad.n_cols);
    arma::rowvec w;
    T.moved = movedblocks(T.lamstbar, L);
    T.pdflamst = ordlamst(T.lamstbar, L.nu1d, L.d1d, T.moved, w);
    T.O.row(0) = w;
    return T;
}

vekreg runresult(const runtail& T, arma::mat betad, arma::mat lamd, arma::mat B0invbar,
                 const blockprior& P, double nu0, double d0) {
    vekreg r;
    r.beta = std::move(betad);
    r.lam = std::move(lamd);
    r.lambar = T.lambar;
    r.B0invbar = std::move(B0invbar);
    r.nu0 = nu0;
    r.d0 = d0;
    r.lamstnu0 = P.lamstnu0;
    r.lamstd0 = P.lamstd0;
    r.priorbeta = pdfblockprior(T.betabar, P.beta0r_, P.L0pf_, P.bsizes, T.lambar);
    // coefficients past the smoothed blocks keep the unscaled precision of A0inv_
    const arma::uword kb = static_cast<arma::uword>(arma::accu(P.bsizes));
    if (kb < T.betabar.n_elem) {
        const arma::span rest(kb, T.betabar.n_elem - 1);
        r.priorbeta += pdfmvn1_(arma::vec(T.betabar(rest)), arma::vec(P.beta0r_(rest)),
                                arma::mat(P.A0inv_(rest, rest)));
    }
    r.priorlamst = priorlamstsum(T.lamstbar, r.lamstnu0, r.lamstd0, T.moved);
    r.pdflamst = T.pdflamst;
    r.nse = margnse_(T.O, 20);
    return r;
}

double tvariance(double tau2, double nu) {
    return nu > 2.0 ? (tau2 * nu) / (nu - 2.0) : arma::datum::inf;
}

void printlamchain(const lamchain& L) {
    printitem("this is lamst1");
    printitem(L.lamst);
    printitem("this is lam1");
    printitem(L.lambda);
}

void printposterior(std::initializer_list<labelled> before, const runtail& T,
                    std::initializer_list<labelled> after) {
    printitem("POSTERIOR MEAN");
    for (const labelled& x : before) {
        printitem(x.label);
        printitem(x.value);
    }
    printitem("lambast");
    printitem(T.lamstbar);
    printitem("lambda");
    printitem(T.lambar);
    for (const labelled& x : after) {
        printitem(x.label);
        printitem(x.value);
    }
    printstars();
}

void printreduced(const char* run, int t, int every, std::initializer_list<labelled> items) {
    if ((t + 1) % every != 0) return;
    printitem(std::string("this is g in ") + run + std::to_string(t + 1));
    for (const labelled& x : items) {
        printitem(x.label);
        printitem(x.value);
    }
    printstars();
}

void printordinates() { printitem("starting marginal likelihood calculation by Tarv (1995)"); }

}  // namespace kv
