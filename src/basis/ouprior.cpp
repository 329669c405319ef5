/*
 * Builds additive-model designs and their priors block by block through the kv helpers: the block
 * count is set first, then the linear block goes in, then the smooth ones. Means are read from the
 * front of pmean, X's first, so the offset in the layout has to match X's column count. The
 * precisions come out at unit smoothing precision, and scaleblocks later multiplies their diagonal
 * blocks by the current scales.
 */
#include "basis/ouprior.h"

#include "basis/blocks.h"
#include "basis/checks.h"
#include "basis/priorscale.h"
#include "basis/spline.h"
#include "toolkit/argchecks.h"

namespace {

// The reference builder; a named layout refuses spline columns in the
// caller's words.
vekreg augmented(const arma::mat& X, const arma::mat& Z, const arma::Col<int>& nknots,
                 const arma::Col<int>& knottype, const arma::vec& pmean, bool named,
                 const char* who) {
    vekreg r;
    const double n = static_cast<double>(Z.n_rows);
    kv::setblockcount(r, Z.n_cols + 1);
    r.Kf.set_size(Z.n_cols);
    kv::addlinearblock(r, 0, X, n, pmean.rows(0, X.n_cols - 1));
    // Smooth blocks start at block 1 and their means right after X's: with 3 columns in X,
    // pmean(0) to pmean(2) belong to X and Z's first mean is pmean(3).
    kv::smoothlayout L{1, X.n_cols, n};
    L.named = named;
    L.who = who;
    kv::addsmoothblocks(r, Z, nknots, knottype, pmean, L);
    return r;
}

}  // namespace

vekreg makebasisdatOU_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                       arma::Col<int> knottype, arma::vec pmean) {
    return augmented(X, Z, nknots, knottype, pmean, false, nullptr);
}

vekreg makebasisdatOU_(arma::mat Z, arma::Col<int> nknots, arma::Col<int> knottype,
                       arma::vec pmean) {
    vekreg r;
    kv::setblockcount(r, Z.n_cols);
    r.Kf.set_size(Z.n_cols);
    kv::addsmoothblocks(r, Z, nknots, knottype, pmean, {0, 0, 1.0});
    return r;
}

vekreg makebasisdatOU_(arma::mat G, arma::vec pmean) {
    vekreg r;
    kv::setblockcount(r, 1);
    kv::addlinearblock(r, 0, G, static_cast<double>(G.n_rows), pmean.rows(0, G.n_cols - 1));
    return r;
}

vekmakebasisdatOU_ makebasisdatOU_(arma::vec z, int S, int knottype, int c, arma::vec pmean) {
    vekmakebasisdatOU_ r;
    // The linear case returns before any knots are computed, so K stays empty.
    if (S <= 4) {
        r.B = z;
        kv::ouspline p;
        kv::linearprior(r.B, 1.0, p.V, p.P);
        p.m = {pmean(0)};
        kv::setprior(r, std::move(p), 1);
        return r;
    }
    r.K = kv::splineknots(z, S, knottype);
    veksplinemakedat s = kv::splinebasis(z, r.K, c, 0, 1);
    kv::ouspline p = kv::ousplineprior(s.B, z, s.OUf, pmean.rows(0, 1), static_cast<double>(z.n_elem));
    // Moved only after ousplineprior has read s.B; the column count below must therefore come from
    // r.B.
    r.B = std::move(s.B);
    kv::setprior(r, std::move(p), r.B.n_cols);
    return r;
}

vekreg makebasisdatgivenknotsOU_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                                 arma::Col<int> knottype, arma::field<arma::vec> knots,
                                 arma::vec pmean) {
    vekreg r;
    kv::setblockcount(r, Z.n_cols + 1);
    kv::addlinearblock(r, 0, X, static_cast<double>(Z.n_rows), pmean.rows(0, X.n_cols - 1));
    kv::smoothlayout L{1, X.n_cols, 1.0};
    // L holds only a pointer, so knots has to outlive the addsmoothblocks call.
    L.knots = &knots;
    kv::addsmoothblocks(r, Z, nknots, knottype, pmean, L);
    return r;
}

arma::mat makeB0inv_(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes,
                     int k, int K) {
    arma::mat R;
    kv::scaleblocks(P, s, sizes, k, K, R);
    return R;
}

namespace kv {

vekreg namedbasis(const additiveinput& a) {
    // Stands in when the caller gives no knot types: type 0 selects the data-driven grid for every
    // column.
    const arma::Col<int> grid(a.W.n_cols, arma::fill::zeros);
    vekreg S = augmented(a.V0, a.W, a.nknots, a.knottype ? *a.knottype : grid, a.pmean, true, a.who);
    checkpriormeans(argname(a.who, "pmean", a.pmeanpos), S.Bf, S.beta0f);
    return S;
}

void scaleblocks(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes, int k,
                 int K, arma::mat& R) {
    // P + 0, with the size check of P + zeros(k, k)
    arma::arma_assert_same_size(P.n_rows, P.n_cols, static_cast<arma::uword>(k),
                                static_cast<arma::uword>(k), "addition");
    R = P + 0.0;
    arma::uword r0 = 0;
    for (int j = 0; j < K; ++j) {
        const int size = sizes(j);
        const double scale = s(j);
        // Inclusive end of block j: sizes 2 and 3 give 0..1, then 2..4. Each size must be at least
        // 1, since 0 would put r1 before r0. Anything beyond the first K blocks keeps P's values.
        const arma::uword r1 = r0 + static_cast<arma::uword>(size) - 1;
        R.submat(r0, r0, r1, r1) *= scale;
        r0 += static_cast<arma::uword>(size);
    }
}

}  // namespace kv
