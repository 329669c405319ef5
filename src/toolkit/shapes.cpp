/*
 * Reports dimensions, builds constant matrices and sequences, and converts element types. The
 * spaced sequences compute points from the index and set the endpoint separately, while the step
 * sequences add repeatedly. Integer sequences avoid signed overflow by working in 64-bit or
 * unsigned arithmetic, and the conversions from double to int share dtoi().
 */
#include "toolkit/shapes.h"

#include <climits>
#include <cmath>
#include <cstdint>

int rows_(arma::mat x) { return static_cast<int>(x.n_rows); }
int rows_(arma::vec x) { return static_cast<int>(x.n_rows); }
int rows_(arma::Col<unsigned int> x) { return static_cast<int>(x.n_rows); }
int rows_(arma::Col<int> x) { return static_cast<int>(x.n_rows); }
int cols_(arma::mat x) { return static_cast<int>(x.n_cols); }
int cols_(arma::vec) { return 1; }

arma::mat zeros_(int r, int c) { return arma::zeros<arma::mat>(r, c); }
arma::vec zeros_(int n) { return arma::zeros<arma::vec>(n); }
arma::rowvec zerosr_(int n) { return arma::zeros<arma::rowvec>(n); }
arma::mat ones_(int r, int c) { return arma::ones<arma::mat>(r, c); }
arma::vec ones_(int n) { return arma::ones<arma::vec>(n); }
arma::rowvec onesr_(int n) { return arma::ones<arma::rowvec>(n); }
arma::mat eye_(int n) { return arma::eye<arma::mat>(n, n); }
arma::cx_mat eyecx_(int n) { return arma::eye<arma::cx_mat>(n, n); }

arma::mat permutation_(arma::Col<int> p) {
    const arma::uword n = p.n_elem;
    arma::mat P(n, n, arma::fill::zeros);
    // Subtracting in 64 bits keeps the smallest int from overflowing. A repeated position in p
    // gives two rows with their one in the same column.
    for (arma::uword i = 0; i < n; ++i)
        P(i, static_cast<arma::uword>(static_cast<std::int64_t>(p(i)) - 1)) = 1.0;
    return P;
}

arma::vec seqav_(double a, double b, int n) {
    arma::vec x(n > 0 ? n : 0);
    // A single point is b, not a; handling it apart also avoids dividing by n - 1 = 0.
    if (n == 1) x(0) = b;
    if (n >= 2) {
        const double delta = (b - a) / (n - 1);
        for (int i = 0; i < n - 1; ++i) x(i) = i * delta + a;
        // Assigned directly, because (n - 1) * delta + a may miss b by rounding.
        x(n - 1) = b;
    }
    return x;
}

arma::mat seqa_(double a, double b, int n) {
    // Gives a 0 x 0 matrix, where converting the empty vector would give 0 x 1.
    if (n <= 0) return arma::mat();
    return arma::mat(seqav_(a, b, n));
}

arma::Col<int> seqa_(int a, int b, int n) {
    arma::Col<int> x(n > 0 ? n : 0);
    if (n == 1) x(0) = b;
    if (n >= 2) {
        // the difference is formed in 64 bits so that no int overflows
        const std::int64_t diff = static_cast<std::int64_t>(b) - a;
        const double delta = b >= a ? static_cast<double>(diff) / (n - 1)
                                    : -static_cast<double>(-diff) / (n - 1);
        // Points are cut toward zero, so spacing may be uneven: a = 0, b = 10, n = 4 has delta
        // 3.33 and yields 0, 3, 6, 10.
        for (int i = 0; i < n - 1; ++i) x(i) = static_cast<int>(std::trunc(i * delta + a));
        x(n - 1) = b;
    }
    return x;
}

arma::vec seqaby_(double start, double by, int n) {
    arma::vec x(n > 0 ? n : 0, arma::fill::zeros);
    // With n below 1 there is no row 0 and Armadillo's bounds check throws, hence the n >= 1
    // precondition.
    x.row(0) = start;
    for (int i = 1; i < n; ++i) x(i) = x(i - 1) + by;
    return x;
}

arma::Col<int> seqaby_(int start, int by, int n) {
    arma::Col<int> x(n > 0 ? n : 0, arma::fill::zeros);
    x.row(0) = start;
    // addition modulo 2^32, so that a long sequence wraps instead of overflowing
    std::uint32_t v = static_cast<std::uint32_t>(start);
    for (int i = 1; i < n; ++i) {
        // A negative step works too: -1 becomes 2^32 - 1, and adding that modulo 2^32 subtracts
        // one.
        v += static_cast<std::uint32_t>(by);
        x(i) = static_cast<int>(v);
    }
    return x;
}

arma::Col<unsigned int> seqai_(int start, int by, int n) {
    arma::Col<unsigned int> x(n > 0 ? n : 0, arma::fill::zeros);
    std::uint32_t v = static_cast<std::uint32_t>(start);
    // Values stay unsigned, so a start of -1 is stored as 4294967295.
    for (int i = 0; i < n; ++i, v += static_cast<std::uint32_t>(by)) x(i) = v;
    return x;
}

namespace {
// Converting an out-of-range or NaN double to int is undefined in C++, so those cases are settled
// before the cast.
int dtoi(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}
}  // namespace

arma::Col<int> vectoivec_(arma::vec x) {
    arma::Col<int> y(x.n_elem);
    for (arma::uword i = 0; i < x.n_elem; ++i) y(i) = dtoi(x(i));
    return y;
}

arma::Mat<int> mattoimat_(arma::mat x) {
    arma::Mat<int> y(x.n_rows, x.n_cols);
    // One linear index serves both matrices because they have the same shape and column-major
    // storage.
    for (arma::uword i = 0; i < x.n_elem; ++i) y(i) = dtoi(x(i));
    return y;
}

arma::Mat<unsigned int> imattoumat_(arma::Mat<int> x) {
    arma::Mat<unsigned int> y(x.n_rows, x.n_cols);
    for (arma::uword i = 0; i < x.n_elem; ++i)
        y(i) = x(i) < 0 ? 0u : static_cast<unsigned int>(x(i));
    return y;
}
