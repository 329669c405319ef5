#include "basis/range.h"

#include <stdexcept>

#include "basis/blocks.h"
#include "basis/knots.h"
#include "basis/spline.h"
#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

namespace {

// The arguments the two builders share.
struct rangeargs {
    double c, d;
    int e, f, g, h, l;
};

// The builder for data below c (right false) or above it (right true). The
// grid reaches c from the far end of the data, the point of z at c's end is
// dropped, and the O-U process starts at the far end: forward from the first
// two ordinates, or backward from the last two.
vekmakebasisdatOU_ rangebuilder(const arma::vec& x, const arma::vec& z, const rangeargs& a,
                                const arma::vec& pm, bool right) {
    const double n = static_cast<double>(x.n_elem), extreme = right ? arma::min(x) : arma::max(x),
                 q = quantiles_(x, a.d);
    vekmakebasisdatOU_ r;
    r.gap = q != extreme ? (right ? q - a.c : a.c - q) : 0;
    const int flag = right ? 1 : 0;
    r.K = a.l != 0 ? seqa1q_(x, a.c, a.e, flag)
                   : seqa1mixed_(x, a.c, r.gap, a.e, r.gap != 0 ? a.f : 0, flag, a.g, a.h);
    veksplinemakedat s = makesplinedat_(z, r.K, 0, 0, 0);
    if (right && z.n_elem == 0) throw std::out_of_range("Mat::row(): index out of bounds");
    r.Bext = right ? s.B.rows(1, z.n_elem - 1) : s.B.rows(0, z.n_elem - 2);
    const arma::vec zext = right ? z.rows(1, z.n_elem - 1) : z.rows(0, z.n_elem - 2);
    kv::setprior(r,
                 kv::ousplineprior(r.Bext, zext, right ? s.OUb : s.OUf, pm.rows(0, 1), n, right),
                 r.Bext.n_cols);
    return r;
}

}  // namespace

vekmakebasisdatOU_ makebasisdatleftOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                       int f, int g, int h, int l, arma::vec pm) {
    return rangebuilder(x, z, {c, d, e, f, g, h, l}, pm, false);
}

vekmakebasisdatOU_ makebasisdatrightOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                        int f, int g, int h, int l, arma::vec pm) {
    return rangebuilder(x, z, {c, d, e, f, g, h, l}, pm, true);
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
