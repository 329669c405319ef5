/*
 * Finds positions in a vector, picks elements or rows by bounds on a companion vector, locates
 * extremes and codes values against cut points. The bound-based functions all end in bounded() and
 * differ in which ends are inclusive; those that return data go through selected_rows(), which
 * also hands back the positions. The extreme finders share first_position(), and the category
 * functions share category(), whose -1 they turn into 0.
 */
#include "toolkit/selection.h"

arma::Col<unsigned int> findnz_(const arma::vec& x) { return arma::find(x != 0.0); }
arma::Col<unsigned int> findz_(const arma::vec& x) { return arma::find(x == 0.0); }

namespace {
// Compares x with columns of n copies of the bounds, so that an x of another
// length throws the library's size error of the first test.
arma::Col<unsigned int> bounded(const arma::vec& x, arma::uword n, double a, double b,
                                bool lower_inclusive, bool upper_inclusive) {
    const arma::vec A(n, arma::fill::value(a)), B(n, arma::fill::value(b));
    arma::Col<unsigned int> t1, t2;
    if (lower_inclusive) t1 = x >= A; else t1 = x > A;
    if (upper_inclusive) t2 = B >= x; else t2 = B > x;
    // Equality of the two tests stands in for "and". With strict tests, a = 1 and b = 3: x = 2
    // gives 1 and 1 and is selected, x = 5 gives 1 and 0 and is not. With a = 3 and b = 1, x = 2
    // gives 0 and 0 and is selected.
    return arma::find(t1 == t2);
}

// The rows of y (Y) at the selected positions, which go to idx.
template <typename T>
T selected_rows(const T& Y, const arma::vec& x, double a, double b, bool lower_inclusive,
                bool upper_inclusive, arma::Col<unsigned int>& idx) {
    // Passing the row count of Y, not the length of x, is what makes a mismatch between the two
    // throw.
    idx = bounded(x, Y.n_rows, a, b, lower_inclusive, upper_inclusive);
    return Y.rows(idx);
}
}  // namespace

// The length passed is that of x itself, so the size check in bounded() cannot fail here.
arma::Col<unsigned int> findind_(const arma::vec& x, double a, double b) {
    return bounded(x, x.n_rows, a, b, false, false);
}
arma::Col<unsigned int> findindge_(const arma::vec& x, double a, double b) {
    return bounded(x, x.n_rows, a, b, true, false);
}
arma::vec selifgele_(const arma::vec& y, const arma::vec& x, double a, double b,
                     arma::Col<unsigned int>& idx) {
    return selected_rows(y, x, a, b, true, true, idx);
}
arma::vec selifgtlt_(const arma::vec& y, const arma::vec& x, double a, double b,
                     arma::Col<unsigned int>& idx) {
    return selected_rows(y, x, a, b, false, false, idx);
}
arma::vec selif_(const arma::vec& y, const arma::vec& x, double a, double b,
                 arma::Col<unsigned int>& idx) {
    return selifgtlt_(y, x, a, b, idx);
}
arma::mat selif_(const arma::mat& Y, const arma::vec& x, double a, double b,
                 arma::Col<unsigned int>& idx) {
    return selected_rows(Y, x, a, b, false, false, idx);
}
arma::vec selifge_(const arma::vec& y, const arma::vec& x, double a, double b,
                   arma::Col<unsigned int>& idx) {
    return selected_rows(y, x, a, b, true, false, idx);
}
arma::mat selifge_(const arma::mat& Y, const arma::vec& x, double a, double b,
                   arma::Col<unsigned int>& idx) {
    return selected_rows(Y, x, a, b, true, false, idx);
}

namespace {
// The first position holding m; none throws the library's conversion error.
template <typename T>
int first_position(const T& x, double m) {
    // The limit of 1 stops at the first match, so (3, 7, 7) with m = 7 gives 1; the conversion to
    // int needs exactly one element.
    return arma::conv_to<int>::from(arma::find(x == m, 1));
}
}  // namespace

int maxindcc_(const arma::vec& x) { return first_position(x, arma::max(x)); }
int minindcc_(const arma::vec& x) { return first_position(x, arma::min(x)); }

arma::Col<int> maxindc_(const arma::mat& X) {
    arma::Col<int> p(X.n_cols);
    for (arma::uword j = 0; j < X.n_cols; ++j) p(j) = first_position(X.col(j), arma::max(X.col(j)));
    return p;
}

arma::Col<int> minindc_(const arma::mat& X) {
    arma::Col<int> p(X.n_cols);
    for (arma::uword j = 0; j < X.n_cols; ++j) p(j) = first_position(X.col(j), arma::min(X.col(j)));
    return p;
}

namespace {
// The code of catind_, or -1 where no rule applies.
int category(double x, const arma::vec& c, double cmax) {
    const int n = static_cast<int>(c.n_elem);
    // Must come before the loop, whose strict test would miss the largest cut point. For c = (0,
    // 1, 2), x = 2 gives 2 here, while x = 1 fails 1 < 1 and gets 2 from 1 < 2.
    if (x == cmax) return n - 1;
    // Starts at 1, so c(0) is not compared: with the same c, x = -4 gets code 1, just as x = 0.5
    // does.
    for (int j = 1; j < n; ++j)
        if (x < c(j)) return j;
    return -1;
}
}  // namespace

int catind_(double x, const arma::vec& c) {
    const int k = category(x, c, arma::max(c));
    return k < 0 ? 0 : k;
}

arma::vec catind_(const arma::vec& x, const arma::vec& c) {
    // Taken once for the whole vector instead of once per element.
    const double cmax = arma::max(c);
    arma::vec codes(x.n_elem);
    for (arma::uword i = 0; i < x.n_elem; ++i) {
        const int k = category(x(i), c, cmax);
        codes(i) = k < 0 ? 0.0 : k;
    }
    return codes;
}

int catinds_(double x, const arma::vec& c) {
    const int k = category(x, c, arma::max(c));
    // Code 1 becomes 0, the same result as for a value to which no rule applies.
    return k < 0 ? 0 : k - 1;
}
