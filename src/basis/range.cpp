#include "basis/range.h"

#include <stdexcept>

#include "basis/blocks.h"
#include "basis/knots.h"
#include "basis/spline.h"
#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

namespace {

// The prior of the ordinates from the basis Bext and O-U matrix D, the
// information divided by n.
void rangeprior(vekmakebasisdatOU_& r, const arma::mat& D, const arma::vec& pm, double n,
                bool fromlast) {
    ouspline p = ousplineprior(r.Bext, D, pm.rows(0, 1), n, fromlast);
    r.beta0 = std::move(p.m);
    r.A0inv = std::move(p.P);
    r.A0 = std::move(p.V);
    r.L0p = arma::chol(r.A0inv);
    r.ncol = static_cast<int>(r.Bext.n_cols);
}

}  // namespace

vekmakebasisdatOU_ makebasisdatleftOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                       int f, int g, int h, int l, arma::vec pm) {
    const double n = static_cast<double>(x.n_elem), M = arma::max(x), q = quantiles_(x, d);
    vekmakebasisdatOU_ r;
    r.gap = q != M ? c - q : 0;
    r.K = l != 0 ? seqa1q_(x, c, e, 0) : seqa1mixed_(x, c, r.gap, e, r.gap != 0 ? f : 0, 0, g, h);
    veksplinemakedat s = makesplinedat_(z, r.K, 0, 0, 0);
    r.Bext = s.B.rows(0, z.n_elem - 2);
    rangeprior(r, s.OUf, pm, n, false);
    return r;
}

vekmakebasisdatOU_ makebasisdatrightOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                        int f, int g, int h, int l, arma::vec pm) {
    const double n = static_cast<double>(x.n_elem), m0 = arma::min(x), q = quantiles_(x, d);
    vekmakebasisdatOU_ r;
    r.gap = q != m0 ? q - c : 0;
    r.K = l != 0 ? seqa1q_(x, c, e, 1) : seqa1mixed_(x, c, r.gap, e, r.gap != 0 ? f : 0, 1, g, h);
    veksplinemakedat s = makesplinedat_(z, r.K, 0, 0, 0);
    if (z.n_elem == 0) throw std::out_of_range("Mat::row(): index out of bounds");
    r.Bext = s.B.rows(1, z.n_elem - 1);
    rangeprior(r, s.OUb, pm, n, true);
    return r;
}

double predictbeyondfirstorlastknot_(double x, arma::vec xd, arma::mat Bd, arma::vec beta,
                                     arma::vec knots, arma::mat S, int K, int flag) {
    const bool first = flag == 1;
    const double c = first ? knots(0) : knots(K - 1);
    const int b = first ? minindcc_(xd) : maxindcc_(xd);
    const double v = arma::as_scalar(Bd.row(b) * beta);
    arma::vec star = beta;
    star(0) = -arma::accu(beta.rows(1, K - 1));
    const arma::vec s = S * star;
    return first ? v - (c - x) * s(0) : v + (x - c) * s(K - 1);
}
