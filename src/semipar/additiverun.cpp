/*
 * Supplies the shared stages of additive-model samplers: argument checks, prior set-up, the
 * starting fit, the chain of smoothness parameters, the ordinates at the posterior means, the
 * result record and progress printing. The pieces fit in this order: the checks, a blockprior, a
 * lamchain from lamchainstart, lamchaindraw once per sweep, then runtailstart, which averages the
 * stored draws into a runtail that runresult turns into returned members. The blocks of
 * coefficients given by bsizes tie these together: the checks establish that precision, factors
 * and means describe the same blocks, and the later steps index by them without testing again.
 */
#include "semipar/additiverun.h"

#include <algorithm>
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

// lampos is the argument position of lamstmean; lamstsd and cvec follow directly, so lampos = 11
// makes cvec argument 13. Finiteness comes first, as the comparisons in checkblocks are meant for
// finite numbers.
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

// The rounding tolerance of a record's block of s coefficients, relative to
// the block's scale. The builder factors each block precision P by
// Cholesky, whose computed factor R satisfies R'R = P + E with |E_ij| within
// (s + 1) eps |R'||R|_ij <= (s + 1) eps sqrt(P_ii P_jj), and forming R'R
// here adds as much again; the prior mean's blocks are copies. 32 times the
// factorisation's bound leaves room for factors computed elsewhere (R's
// chol) and is still far below any fault that moves a fit.
double recordtol(arma::uword s) {
    // For s = 3 this is 32 x 4 x 2.2e-16, about 2.8e-14.
    return 32.0 * static_cast<double>(s + 1) * arma::datum::eps;
}

std::string entryat(arma::uword i, arma::uword j) {
    return "row " + count(i + 1) + ", column " + count(j + 1);
}

// The precision A0inv_ is k x k with a positive diagonal and block diagonal
// in the blocks of bsizes (off them within recordtol of sqrt(A_ii A_jj),
// the scale of the entry), so that the blocks' factors describe it whole.
void checkprecision(const std::string& precision, const arma::mat& A,
                    const arma::Col<int>& bsizes, const arma::uvec& block) {
    const arma::uword k = block.n_elem;
    if (A.n_rows != k || A.n_cols != k)
        badrecord(precision, "must be " + shape(k, k) +
                                 " (one row and column per column of B); it is " +
                                 shape(A.n_rows, A.n_cols));
    // The diagonal is tested before the other entries because their tolerance takes square roots
    // of it. Writing the test as !(x > 0) refuses NaN as well.
    for (arma::uword i = 0; i < k; ++i)
        if (!(A(i, i) > 0.0))
            badrecord(precision, "must be a prior precision, with a positive diagonal; its " +
                                     entryat(i, i) + " is " + showvalue(A(i, i)));
    for (arma::uword j = 0; j < k; ++j)
        for (arma::uword i = 0; i < k; ++i) {
            if (block(i) == block(j)) continue;
            // The larger of the two block sizes sets the tolerance and the diagonal sets the
            // scale: with A_ii = 4 and A_jj = 9 the entry is measured against 6.
            const double tol = recordtol(static_cast<arma::uword>(
                                   std::max(bsizes(block(i)), bsizes(block(j))))) *
                               std::sqrt(A(i, i)) * std::sqrt(A(j, j));
            if (!(std::abs(A(i, j)) <= tol))
                badrecord(precision, "must be block diagonal in the blocks of bsizes "
                                     "(argument 10), as its factors L0pf_ (argument 9) "
                                     "describe it; its " + entryat(i, j) + " (blocks " +
                                     count(block(i) + 1) + " and " + count(block(j) + 1) +
                                     ") is " + showvalue(A(i, j)));
        }
}

// Entry j of L0pf_, the s x s factor L of the block of A0inv_ at rows and
// columns r0..r0+s-1: upper triangular and L'L = that block, each within
// recordtol of the entry's scale (sqrt(A_ii) for L's column i,
// sqrt(A_ii A_jj) for entry (i, j) of the block).
void checkfactor(const std::string& factors, const std::string& precision,
                 const arma::mat& L, const arma::mat& A, arma::uword r0, arma::uword j) {
    const arma::uword s = L.n_rows;
    const double tol = recordtol(s);
    const std::string entry = "entry " + count(j + 1);
    // The roots are real because checkprecision has already required a positive diagonal, so
    // checkfactor must run after it.
    const arma::vec root = arma::sqrt(A.submat(r0, r0, r0 + s - 1, r0 + s - 1).diag());
    for (arma::uword c = 0; c < s; ++c)
        for (arma::uword i = c + 1; i < s; ++i)
            if (!(std::abs(L(i, c)) <= tol * root(c)))
                badrecord(factors, entry + " must be the upper triangular Cholesky factor of "
                                           "block " + count(j + 1) + " of " + precision +
                                           "; its " + entryat(i, c) + ", below the diagonal, "
                                           "is " + showvalue(L(i, c)));
    // The product is L'L, not LL': for L with rows (2, 1) and (0, 3) it has rows (4, 2) and (2,
    // 10), while LL' would have rows (5, 3) and (3, 9).
    const arma::mat G = L.t() * L;
    for (arma::uword c = 0; c < s; ++c)
        for (arma::uword i = 0; i < s; ++i) {
            const double a = A(r0 + i, r0 + c), scale = root(i) * root(c);
            if (!(std::abs(G(i, c) - a) <= tol * scale))
                badrecord(factors, entry + " must be the Cholesky factor R of block " +
                                       count(j + 1) + " of " + precision + ", R'R = the "
                                       "block to rounding; R'R has " + showvalue(G(i, c)) +
                                       " at the block's " + entryat(i, c) + ", the block " +
                                       showvalue(a));
        }
}

// Entry j of beta0f equals the block of beta0r_ at r0..r0+s-1 within
// recordtol of the block's largest magnitude.
void checkmeans(const std::string& means, const std::string& stacked, const arma::vec& m,
                const arma::vec& b, arma::uword r0, arma::uword j) {
    const arma::uword s = m.n_elem;
    const arma::vec seg = b.subvec(r0, r0 + s - 1);
    // The tolerance is relative to the larger of the two vectors. If both are zero it is 0, and
    // the comparison 0 <= 0 still passes.
    const double tol =
        recordtol(s) * std::max(arma::abs(m).max(), arma::abs(seg).max());
    for (arma::uword i = 0; i < s; ++i)
        if (!(std::abs(m(i) - seg(i)) <= tol))
            badrecord(means, "entry " + count(j + 1) + " must hold the prior means of block " +
                                 count(j + 1) + " of " + stacked + "; its element " +
                                 count(i + 1) + " is " + showvalue(m(i)) + " where " + stacked +
                                 " holds " + showvalue(seg(i)));
}

}  // namespace

// The order of the checks matters: block sizes are shown to be positive and to sum to k before
// they serve as offsets, and shapes are settled before values are compared. Otherwise the subvec
// and submat calls could fail with an index error instead of a message naming the argument.
void checkblocks(const char* who, const additivecall& a, const arma::vec& lamstmean,
                 const arma::vec& lamstsd, const arma::vec& cvec, int lampos) {
    checkhasrows(argname(who, "B", 2), a.B.n_rows);
    checkrows(argname(who, "B", 2), a.B.n_rows, a.y.n_elem);
    const std::string sizes = argname(who, "bsizes", 10);
    const arma::uword J = a.bsizes.n_elem, k = a.B.n_cols;
    if (J == 0) badrecord(sizes, "must hold at least one block size");
    for (arma::uword j = 0; j < J; ++j)
        if (a.bsizes(j) < 1)
            badrecord(sizes, "must hold block sizes >= 1; element " + count(j + 1) + " is " +
                                 std::to_string(a.bsizes(j)));
    // Summed in long long, since int sizes could overflow: two of 2147483647 already exceed the
    // int range.
    const long long total = arma::accu(arma::conv_to<arma::Col<long long>>::from(a.bsizes));
    if (total != static_cast<long long>(k))
        badrecord(sizes, "must hold block sizes that sum to the " + count(k) +
                             " columns of B; they sum to " + std::to_string(total));
    if (a.beta0r_.n_elem != k)
        badrecord(argname(who, "beta0r_", 3), "must hold one prior mean per column of B, " + count(k) +
                               "; it holds " + count(a.beta0r_.n_elem));
    const std::string means = argname(who, "beta0f", 4), factors = argname(who, "L0pf_", 9);
    const std::string blocks = " one entry per block of bsizes, " + count(J);
    // Entries beyond J are tolerated and not looked at, here and for L0pf_, unlike the per-block
    // vectors at the end, which must have exactly J elements.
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
        // A positive diagonal makes the upper factor unique. Flipping the sign of a row of L
        // leaves L'L unchanged, so checkfactor alone could not tell such a factor apart.
        for (arma::uword i = 0; i < s; ++i)
            if (!(L(i, i) > 0.0))
                badrecord(factors, entry + " must be a Cholesky factor, with a positive "
                                           "diagonal; its row " + count(i + 1) + ", column " +
                                           count(i + 1) + " is " + showvalue(L(i, i)));
    }
    // the record hangs together: A0inv_ block diagonal, its blocks factored
    // by L0pf_, beta0f the blocks of beta0r_
    arma::uvec block(k);
    // block maps a coefficient to its block: bsizes = (2, 3) gives (0, 0, 1, 1, 1). In the loop
    // header r0 must be advanced before j, because the step adds the size of the block just
    // finished.
    for (arma::uword j = 0, r0 = 0; j < J; r0 += static_cast<arma::uword>(a.bsizes(j)), ++j)
        block.subvec(r0, r0 + static_cast<arma::uword>(a.bsizes(j)) - 1).fill(j);
    checkprecision(argname(who, "A0inv_", 5), a.A0inv_, a.bsizes, block);
    for (arma::uword j = 0, r0 = 0; j < J; r0 += static_cast<arma::uword>(a.bsizes(j)), ++j) {
        checkfactor(factors, argname("A0inv_", 5), a.L0pf_(j), a.A0inv_, r0, j);
        checkmeans(means, argname("beta0r_", 3), a.beta0f(j), a.beta0r_, r0, j);
    }
    const struct {
        const char* name;
        const arma::vec& v;
    } perblock[] = {{"lamstmean", lamstmean}, {"lamstsd", lamstsd}, {"cvec", cvec}};
    for (int i = 0; i < 3; ++i)
        if (perblock[i].v.n_elem != J)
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
    // With further set, B may have columns beyond the two blocks; otherwise the sizes must match
    // exactly. Blocks of 5 and 6 with 13 columns pass just when further is set.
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
    // paramgv_ turns prior means and sds into gamma parameters, returning lamstd0 and writing
    // lamstnu0 through its argument. The sds are not kept, as later steps work from these two.
    lamstd0 = paramgv_(lamstmean, lamstsd, lamstnu0);
}

// The blocks take consecutive coefficients: k1 = 2 and k2 = 3 give rows 0 to 1 and 2 to 4, and
// later elements of beta0r_ stay out. Both blocks need at least one column, or the unsigned k1 - 1
// would wrap around. chol returns the upper factor R with R'R = A, the form that checkfactor
// demands of L0pf_.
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
        // A block outside T.moved had its prior left out of priorlamst and its ordinate left out
        // of pdflamst, so reporting 0 keeps the two members adding up to the same sum.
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

// tau is the number of observations in the first regime and must lie between 1 and n - 1 so that
// neither part is empty. With n = 10 and tau = 4 the parts are rows 0 to 3 and 4 to 9, and nb is
// 6.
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
    // The smoothness parameters start at their prior mean, divided by c_j to pass from lambda* to
    // lambda.
    scaledprior(P, P.lamstmean / P.cvec, B0inv, B0invb0);
    return betas2drawcross(C, n, P.k, {P.beta0r_, B0invb0, B0inv, nu0, d0}, jointroute::exported,
                           arma::vec(), 0.0, 0);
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
    // With c_j = 2, s2 = 4 and lambda* = 6 this gives 3; dividing by c_j s2 instead would give
    // 0.75.
    L.lambda = L.lamst / P.cvec.head(P.J);
    // Burn-in sweeps update the chain's state but store nothing, so i can index the columns
    // directly from 0.
    if (i < 0) return;
    L.lamd.col(i) = L.lambda;
    L.lamstd.col(i) = L.lamst;
    L.nu1d.col(i) = L.nu1;
    L.d1d.col(i) = L.d1;
}

// The blocks' log gamma densities are added within a sweep first, and the average over sweeps is
// then taken of their joint density; averaging block by block would give a different number. With
// no blocks acc stays 0, a density of 1 in each sweep.
double ordlamst(const arma::vec& lamstbar, const arma::mat& nu1, const arma::mat& d1,
                const arma::uvec& blocks, arma::rowvec& w) {
    arma::rowvec acc(nu1.n_cols, arma::fill::zeros);
    for (const arma::uword j : blocks)
        acc += pdfg1r_(lamstbar(j), nu1.row(j) / 2.0, d1.row(j) / 2.0);
    return pdfavg_(acc, w);
}

// blocks must be the set passed to ordlamst, or terms left out on one side would no longer cancel
// on the other.
double priorlamstsum(const arma::vec& lamstbar, const arma::vec& lamstnu0, const arma::vec& lamstd0,
                     const arma::uvec& blocks) {
    double s = 0.0;
    for (const arma::uword j : blocks)
        s += pdfg1_(lamstbar(j), 0.5 * lamstnu0(j), 0.5 * lamstd0(j));
    return s;
}

// A block is left out when its posterior parameters equalled the prior's in every stored sweep:
// its prior and posterior ordinates are then the same number and cancel in the marginal
// likelihood. This is done just for finite log priors beyond cancelbound in size, where adding and
// subtracting a huge term would cost digits of the small ones. A NaN or infinite log prior keeps
// the block in, so it still shows in the result.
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

// Fills row 0 of O with the terms of the lambda* ordinate. Further rows are uninitialised after
// set_size and must be written by the caller before runresult passes O to margnse_.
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
    // With bsizes = (5, 6) and 13 coefficients, kb is 11 and coefficients 11 and 12 get their own
    // normal term. When the blocks cover the whole vector there is no such remainder and the
    // branch is skipped.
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

// The variance of a t distribution with squared scale tau2: tau2 = 2 and nu = 4 give 8 / 2 = 4. At
// nu <= 2 the formula would divide by zero or turn negative, so infinity is returned.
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
    // t counts from 0, so with every = 500 the first print comes at t = 499 and shows 500; every
    // must not be 0.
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
