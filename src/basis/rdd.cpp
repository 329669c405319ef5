#include "basis/rdd.h"

#include <stdexcept>
#include <string>

#include "basis/blocks.h"
#include "basis/knots.h"
#include "basis/spline.h"
#include "toolkit/toolkit.h"

namespace {

// The running variable's knots: the grid from min zL to c followed by the grid
// from c to max zR without its first knot (c itself when zR holds at least
// two observations).
arma::vec runningknots(const arma::vec& zL, const arma::vec& zR, double c,
                       const arma::Col<int>& nknots0) {
    const double lo = arma::min(zL), hi = arma::max(zR);
    const arma::vec tL = seqa1mixed0_(zL, lo, c, nknots0(0), 1);
    const arma::vec tR = seqa1mixed0_(zR, c, hi, nknots0(1) + 1, 1);
    return tR.n_elem > 1 ? arma::vec(arma::join_cols(tL, tR.tail(tR.n_elem - 1))) : tL;
}

// Block 0: the running variable's spline with all ordinates and the full
// forward O-U prior, the information divided by n.
void addrunningblock(vekreg& r, const arma::vec& zL, const arma::vec& zR, double c,
                     const arma::Col<int>& nknots0, const arma::vec& pmean, double n) {
    r.Kf(0) = runningknots(zL, zR, c, nknots0);
    const arma::vec z = arma::join_cols(zL, zR);
    veksplinemakedat s = kv::splinebasis(z, r.Kf(0), 0, 0, 0);
    kv::ouspline p = kv::ousplineprior(s.B, z, s.OUf, pmean.rows(0, 1), n);
    kv::addblock(r, 0, std::move(s.B), std::move(p.V), std::move(p.P), std::move(p.m));
}

// The cells in stacking order and their positions in a 2 x 2 field.
const arma::uword cellrow[4] = {0, 1, 0, 1}, cellcol[4] = {0, 0, 1, 1};

std::string cellname(int k) {
    return "(" + std::to_string(cellrow[k]) + "," + std::to_string(cellcol[k]) + ")";
}

void checkcell(const arma::mat& D, const char* name, int k, arma::uword count) {
    if (D.n_rows != count)
        throw std::invalid_argument("makebasisdatgpriorrddcna_(): " + std::string(name) +
                                    cellname(k) + " has " + std::to_string(D.n_rows) +
                                    " rows but Zc" + cellname(k) + " has " +
                                    std::to_string(count) + " values");
}

// The four cell designs stacked.
arma::mat stackcells(const arma::mat* cells[4]) {
    return arma::join_cols(arma::join_cols(*cells[0], *cells[1]),
                           arma::join_cols(*cells[2], *cells[3]));
}

// The count rows of D from row at on (none is the matrix library's range error).
arma::mat cellrows(const arma::mat& D, arma::uword at, arma::uword count) {
    return D.rows(at, at + count - 1);
}

// Rows of D cut into the cells: cell k holds counts[k] rows.
arma::field<arma::mat> cutcells(const arma::mat& D, const arma::uword counts[4]) {
    arma::field<arma::mat> F(2, 2);
    arma::uword at = 0;
    for (int k = 0; k < 4; ++k) {
        F(cellrow[k], cellcol[k]) = cellrows(D, at, counts[k]);
        at += counts[k];
    }
    return F;
}

}  // namespace

vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat X, arma::mat W,
                            arma::Col<int> nknots0, arma::Col<int> nknots,
                            arma::Col<int> knottype, arma::vec pmean) {
    vekreg r;
    const double n = static_cast<double>(W.n_rows);
    kv::setblockcount(r, W.n_cols + 2);
    r.Kf.set_size(W.n_cols + 1);
    addrunningblock(r, zL, zR, c, nknots0, pmean, n);
    kv::addlinearblock(r, 1, X, n, pmean.rows(2, X.n_cols + 1));
    kv::smoothlayout L{2, X.n_cols + 2, n};
    L.shift = 1;
    kv::addsmoothblocks(r, W, nknots, knottype, pmean, L);
    return r;
}

vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat W,
                            arma::Col<int> nknots0, arma::Col<int> nknots,
                            arma::Col<int> knottype, arma::vec pmean) {
    vekreg r;
    const double n = static_cast<double>(W.n_rows);
    kv::setblockcount(r, W.n_cols + 1);
    r.Kf.set_size(W.n_cols + 1);
    addrunningblock(r, zL, zR, c, nknots0, pmean, n);
    kv::smoothlayout L{1, 2, n};
    L.shift = 1;
    kv::addsmoothblocks(r, W, nknots, knottype, pmean, L);
    return r;
}

vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat X,
                            arma::Col<int> nknots0, arma::vec pmean) {
    vekreg r;
    const double n = static_cast<double>(zL.n_elem + zR.n_elem);
    kv::setblockcount(r, 2);
    r.Kf.set_size(1);
    addrunningblock(r, zL, zR, c, nknots0, pmean, n);
    kv::addlinearblock(r, 1, X, n, pmean);
    return r;
}

vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::Col<int> nknots0,
                            arma::vec pmean) {
    vekreg r;
    kv::setblockcount(r, 1);
    r.Kf.set_size(1);
    addrunningblock(r, zL, zR, c, nknots0, pmean, static_cast<double>(zL.n_elem + zR.n_elem));
    return r;
}

vekreg makebasisdatgpriorrddcna_(arma::field<arma::mat> Xc, arma::field<arma::mat> Wc,
                                 arma::field<arma::vec> Zc, double c, arma::Col<int> nknots0,
                                 arma::vec pmean) {
    arma::uword counts[4];
    const arma::vec* z[4];
    for (int k = 0; k < 4; ++k) {
        z[k] = &Zc(cellrow[k], cellcol[k]);
        counts[k] = z[k]->n_elem;
    }
    const double n = static_cast<double>(counts[0] + counts[1] + counts[2] + counts[3]);

    vekreg r;
    kv::setblockcount(r, 2);
    arma::vec m4 = pmean.rows(0, 3);
    const arma::mat* first[4] = {&Xc(0, 0), &Wc(1, 0), &Wc(0, 1), &Xc(1, 1)};
    const arma::mat* second[4] = {&Wc(0, 0), &Wc(1, 0), &Wc(0, 1), &Wc(1, 1)};
    arma::mat D1 = stackcells(first);
    const arma::mat D2 = stackcells(second);
    arma::mat V0, P0;
    kv::linearprior(D1, n, V0, P0);
    kv::setblock(r, 0, D1, std::move(V0), std::move(P0), std::move(m4));

    // the spline at the left points (0,0), (0,1) and the right ones (1,0),
    // (1,1), its rows restacked in cell order
    const arma::vec zL = arma::join_cols(*z[0], *z[2]), zR = arma::join_cols(*z[1], *z[3]);
    r.Kf.set_size(1);
    r.Kf(0) = runningknots(zL, zR, c, nknots0);
    veksplinemakedat s = kv::splinebasis(arma::join_cols(zL, zR), r.Kf(0), 1, 0, 1);
    const arma::uword at01 = counts[0], at10 = at01 + counts[2], at11 = at10 + counts[1];
    arma::mat Bs = arma::join_cols(
        arma::join_cols(cellrows(s.B, 0, counts[0]), cellrows(s.B, at10, counts[1])),
        arma::join_cols(cellrows(s.B, at01, counts[2]), cellrows(s.B, at11, counts[3])));
    arma::vec mu(Bs.n_cols, arma::fill::zeros);
    mu.head(2) = pmean.rows(4, 5);
    arma::vec m1 = arma::inv(arma::trimatl(s.OUf)) * mu;
    arma::mat V1, P1;
    kv::linearprior(Bs, n, V1, P1);
    kv::setblock(r, 1, Bs, std::move(V1), std::move(P1), std::move(m1));
    r.bsizes(0) = 4;

    r.mat19 = arma::join_rows(D1, Bs);
    r.mat20 = arma::join_rows(D2, Bs);
    r.mat21 = std::move(Bs);
    // with equal totals a cell design of the wrong length would take rows of
    // its neighbours
    const char* firstname[4] = {"Xc", "Wc", "Wc", "Xc"};
    for (int k = 0; k < 4; ++k) {
        checkcell(*first[k], firstname[k], k, counts[k]);
        checkcell(*second[k], "Wc", k, counts[k]);
    }
    r.fmat4 = cutcells(r.mat19, counts);
    r.fmat5 = cutcells(r.mat20, counts);

    r.beta0r_ = rbind_(r.beta0f(0), r.beta0f(1));
    r.A0_ = blockdiag_(r.A0f(0), r.A0f(1));
    r.A0inv_ = blockdiag_(r.A0invf(0), r.A0invf(1));
    return r;
}
