#include "basis/ouprior.h"

#include "basis/knots.h"
#include "basis/spline.h"
#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

namespace {

arma::mat symmetric(const arma::mat& A) { return 0.5 * (A + A.t()); }

// Puts block j (design G, covariance V, precision P, mean m) into the
// per-block fields and appends it to the stacked design and prior.
void addblock(vekreg& r, arma::uword j, arma::mat G, arma::mat V, arma::mat P, arma::vec m) {
    r.L0pf_(j) = arma::chol(P);
    r.bsizes(j) = static_cast<int>(G.n_cols);
    if (j == 0) {
        r.B = G;
        r.A0_ = V;
        r.A0inv_ = P;
        r.beta0r_ = m;
    } else {
        r.B = cbind_(r.B, G);
        r.A0_ = blockdiag_(r.A0_, V);
        r.A0inv_ = blockdiag_(r.A0inv_, P);
        r.beta0r_ = rbind_(r.beta0r_, m);
    }
    r.Bf(j) = std::move(G);
    r.A0f(j) = std::move(V);
    r.A0invf(j) = std::move(P);
    r.beta0f(j) = std::move(m);
}

// Blocks first, first + 1, ... from the columns of Z; pmean is read from
// entry next on and a linear column's precision is z'z / lineardiv.
void addsmoothblocks(vekreg& r, const arma::mat& Z, const arma::Col<int>& nknots,
                     const arma::Col<int>& knottype, const arma::vec& pmean,
                     arma::uword next, double lineardiv, arma::uword first) {
    const arma::uword K = Z.n_cols;
    r.Kf.set_size(K);
    for (arma::uword j = 0; j < K; ++j) {
        const int S = nknots(j);
        arma::mat G, V, P;
        arma::vec m;
        if (S <= 4) {
            G = Z.col(j);
            m = arma::vec{pmean(next)};
            next += 1;
            linearprior(G, lineardiv, V, P);
        } else {
            r.Kf(j) = splineknots(Z.col(j), S, knottype(j));
            veksplinemakedat s = makesplinedat_(Z.col(j), r.Kf(j), 1, 0, 1);
            G = std::move(s.B);
            ousplineprior(G, s.OUf, pmean.rows(next, next + 1), V, P, m);
            next += 2;
        }
        addblock(r, first + j, std::move(G), std::move(V), std::move(P), std::move(m));
    }
}

void setblockcount(vekreg& r, arma::uword nblocks) {
    for (arma::field<arma::mat>* f : {&r.Bf, &r.A0f, &r.A0invf, &r.L0pf_}) f->set_size(nblocks);
    r.beta0f.set_size(nblocks);
    r.bsizes.set_size(nblocks);
}

// Block 0: the design G with the unit-information prior G'G/n and the
// first G.n_cols prior means.
void addgivenblock(vekreg& r, const arma::mat& G, double n, const arma::vec& pmean) {
    arma::vec m = pmean.rows(0, G.n_cols - 1);
    arma::mat V, P;
    linearprior(G, n, V, P);
    addblock(r, 0, G, std::move(V), std::move(P), std::move(m));
}

}  // namespace

void linearprior(const arma::mat& G, double div, arma::mat& V, arma::mat& P) {
    P = G.t() * G / div;
    V = symmetric(arma::inv(P));
}

void ousplineprior(const arma::mat& G, const arma::mat& D, const arma::vec& mu2,
                   arma::mat& V, arma::mat& P, arma::vec& m) {
    const arma::uword q = G.n_cols;
    const arma::mat W = arma::inv(G.t() * G / static_cast<double>(G.n_rows));
    const arma::mat S2 = W.submat(0, 0, 1, 1);
    arma::vec mu(q, arma::fill::zeros);
    mu.head(2) = mu2;
    const arma::mat Dinv = arma::inv(arma::trimatl(D));
    const arma::mat I = arma::eye(q - 2, q - 2);
    m = Dinv * mu;
    P = symmetric(D.t() * blockdiag_(arma::inv(S2), I) * D);
    V = symmetric(Dinv * blockdiag_(S2, I) * Dinv.t());
}

arma::vec splineknots(const arma::vec& z, int S, int knottype) {
    if (knottype == 1) return quantile_(z, seqav_(0, 1, S));
    return seqa1mixed0_(z, z.min(), z.max(), S, 1);
}

vekreg makebasisdatOU_(arma::mat X, arma::mat Z, arma::Col<int> nknots,
                       arma::Col<int> knottype, arma::vec pmean) {
    vekreg r;
    setblockcount(r, Z.n_cols + 1);
    addgivenblock(r, X, static_cast<double>(Z.n_rows), pmean);
    addsmoothblocks(r, Z, nknots, knottype, pmean, X.n_cols, static_cast<double>(Z.n_rows), 1);
    return r;
}

vekreg makebasisdatOU_(arma::mat Z, arma::Col<int> nknots, arma::Col<int> knottype,
                       arma::vec pmean) {
    vekreg r;
    setblockcount(r, Z.n_cols);
    addsmoothblocks(r, Z, nknots, knottype, pmean, 0, 1.0, 0);
    return r;
}

vekreg makebasisdatOU_(arma::mat G, arma::vec pmean) {
    vekreg r;
    setblockcount(r, 1);
    addgivenblock(r, G, static_cast<double>(G.n_rows), pmean);
    return r;
}

arma::mat makeB0inv_(const arma::mat& P, const arma::vec& s, const arma::Col<int>& sizes,
                     int k, int K) {
    arma::mat R = P + arma::zeros<arma::mat>(k, k);
    arma::uword r0 = 0;
    for (int j = 0; j < K; ++j) {
        const int size = sizes(j);
        const double scale = s(j);
        const arma::uword r1 = r0 + static_cast<arma::uword>(size) - 1;
        R.submat(r0, r0, r1, r1) *= scale;
        r0 += static_cast<arma::uword>(size);
    }
    return R;
}
