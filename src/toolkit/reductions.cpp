/*
 * Mostly thin wrappers over Armadillo: the matrix forms reduce along dimension 0, which gives a
 * row, and transpose it into a column with one entry per column of X. The integer sum, the
 * two-number maximum and the exact sum are worked out by hand, because their results depend on
 * overflow, NaN and rounding.
 */
#include "toolkit/reductions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

double sumc_(const arma::vec& x) { return arma::sum(x); }

int sumc_(const arma::Col<int>& x) {
    // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 comes
    // back as -2147483648.
    std::uint32_t s = 0;
    for (arma::uword i = 0; i < x.n_elem; ++i) s += static_cast<std::uint32_t>(x(i));
    return static_cast<int>(s);
}

arma::vec sumc_(const arma::mat& X) { return arma::sum(X, 0).t(); }
arma::vec meanc_(const arma::mat& X) { return arma::mean(X, 0).t(); }
double medianc_(const arma::vec& x) { return arma::median(x); }
arma::vec medianc_(const arma::mat& X) { return arma::median(X, 0).t(); }
double maxc_(const arma::vec& x) { return arma::max(x); }
int maxc_(const arma::Col<int>& x) { return arma::max(x); }
arma::vec maxc_(const arma::mat& X) { return arma::max(X, 0).t(); }

double maxc_(double a, double b) {
    // Comparisons with NaN are false, so a NaN never replaces m.
    double m = -std::numeric_limits<double>::infinity();
    if (a > m) m = a;
    if (b > m) m = b;
    return m;
}

double minc_(const arma::vec& x) { return arma::min(x); }
int minc_(const arma::Col<int>& x) { return arma::min(x); }
arma::vec minc_(const arma::mat& X) { return arma::min(X, 0).t(); }
arma::vec cumsumc_(const arma::vec& x) { return arma::cumsum(x); }
arma::mat cumsumc_(const arma::mat& X) { return arma::cumsum(X, 0); }
double stdc1_(const arma::vec& x) { return arma::stddev(x); }
arma::vec stdc_(const arma::mat& X) { return arma::stddev(X, 0, 0).t(); }
arma::mat prodc_(const arma::mat& X) { return arma::prod(X, 0).t(); }
arma::mat corr_(const arma::mat& X, const arma::mat& Y) { return arma::cor(X, Y); }

double kv::exactsum(std::initializer_list<double> terms) {
    // partials: non-overlapping, in increasing magnitude, summing exactly to
    // the terms so far
    std::vector<double> partials;
    for (double x : terms) {
        std::size_t kept = 0;
        for (double y : partials) {
            // The larger magnitude must be in x, or lo would not be the exact rounding error of
            // hi.
            if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
            const double hi = x + y, lo = y - (hi - x);
            // kept never runs ahead of the element being read, so the list can be rewritten in
            // place.
            if (lo != 0.0) partials[kept++] = lo;
            x = hi;
        }
        partials.resize(kept);
        partials.push_back(x);
    }
    double sum = 0.0;
    // For 1e16, 1, -1e16 the partials end as 1 and 0 and give 1, where plain left-to-right
    // addition gives 0.
    for (auto p = partials.rbegin(); p != partials.rend(); ++p) sum += *p;
    return sum;
}
