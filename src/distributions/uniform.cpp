#include "distributions/uniform.h"

#include <cmath>

#include "distributions/rngscope.h"

namespace {

// R's unif_rand() redrawn until strictly inside (0, 1), whatever generator
// R is set to.
double open_unif() {
    double u;
    do u = unif_rand();
    while (u <= 0.0 || u >= 1.0);
    return u;
}

}  // namespace

double rndu_() {
    kv::rngscope scope;
    return open_unif();
}
arma::vec rndu_(int n) { return kv::rngfill(arma::vec(n), open_unif); }
arma::mat rndu_(int r, int c) { return kv::rngfill(arma::mat(r, c), open_unif); }

double rndn_() {
    kv::rngscope scope;
    return norm_rand();
}
arma::vec rndn_(int n) { return kv::rngfill(arma::vec(n), norm_rand); }
arma::mat rndn_(int r, int c) { return kv::rngfill(arma::mat(r, c), norm_rand); }

double rnorma() { return rndn_(); }
arma::vec rnorma(int n) { return rndn_(n); }

arma::mat rndu1_(int r, int c, double lo, double hi) {
    const double d = hi - lo;
    return rndu_(r, c) * d + lo;
}

int rndint_(int n) { return static_cast<int>(std::ceil(n * rndu_())); }

arma::vec rndint_(int N, int count) { return arma::ceil(N * rndu_(count)); }

arma::vec rndint1_(arma::vec x, int m) {
    const arma::vec idx = rndint_(static_cast<int>(x.n_elem), m) - 1.0;
    arma::vec out(m);
    // through int, so that the index -1 of an empty x wraps to a position
    // the bounds check rejects
    for (int j = 0; j < m; ++j) out(j) = x(static_cast<arma::uword>(static_cast<int>(idx(j))));
    return out;
}
