/*
 * Computes univariate normal log densities element by element. Most overloads bring x and the mean
 * to a common shape and pass the square root of the variance to normal_sd; the standard normal
 * forms skip the scaling, and pdfnor11_ takes a precision instead of a variance.
 */
#include "distributions/normaldens.h"

#include <cmath>

#include "toolkit/constants.h"

namespace {

template <class T>
T std_normal(const T& x) {
    return -kv::lnsqrt2pi - x % x * 0.5;
}

// (-kv::lnsqrt2pi - log(sd)) - z^2/2 with z = (x - m)/sd; sd an object or a scalar.
template <class T, class S>
T normal_sd(const T& x, const T& m, const S& sd) {
    using std::log;
    // Stored as a T so that the quotient is evaluated once although it is used twice below.
    const T z = (x - m) / sd;
    // For a scalar sd the unqualified log is std::log; for an Armadillo object argument-dependent
    // lookup finds arma::log.
    return (-kv::lnsqrt2pi - log(sd)) - 0.5 * z % z;
}

}  // namespace

double pdfn1_(double x) { return -kv::lnsqrt2pi - x * x * 0.5; }
arma::vec pdfn1_(arma::vec x) { return std_normal(x); }
arma::rowvec pdfn1_(arma::rowvec x) { return std_normal(x); }
arma::mat pdfn1_(arma::mat x) { return std_normal(x); }

double pdfnor1_(double x, double m, double v) {
    // The third argument is a variance: x = 3, m = 1 and v = 4 give sd 2, z 1 and the value
    // -log(sqrt(2 pi)) - log 2 - 0.5.
    const double sd = std::sqrt(v);
    const double z = (x - m) / sd;
    return (-kv::lnsqrt2pi - std::log(sd)) - 0.5 * z * z;
}

arma::vec pdfnor1_(const arma::vec& x, const arma::vec& m, const arma::vec& v) {
    return normal_sd(x, m, arma::vec(arma::sqrt(v)));
}
arma::vec pdfnor1_(const arma::vec& x, const arma::vec& m, double v) {
    return normal_sd(x, m, std::sqrt(v));
}
arma::vec pdfnor1_(double x, arma::vec m, arma::vec v) {
    // The scalar x is spread over a vector as long as m because normal_sd wants x and m of the
    // same type.
    arma::vec xs(m.n_elem);
    xs.fill(x);
    return normal_sd(xs, m, arma::vec(arma::sqrt(v)));
}
arma::mat pdfnor1_(arma::mat x, arma::mat m, arma::mat v) {
    return normal_sd(x, m, arma::mat(arma::sqrt(v)));
}
arma::mat pdfnor1_(arma::mat x, arma::mat m, double v) { return normal_sd(x, m, std::sqrt(v)); }
arma::mat pdfnor1_(arma::vec x, arma::mat m, double v) {
    // The column x is repeated for each column of m.
    return normal_sd(arma::mat(arma::repmat(x, 1, m.n_cols)), m, std::sqrt(v));
}
arma::mat pdfnor1_(arma::vec x, arma::mat m, arma::mat v) {
    return normal_sd(arma::mat(arma::repmat(x, 1, m.n_cols)), m, arma::mat(arma::sqrt(v)));
}
arma::mat pdfnor1_(arma::mat x, arma::vec m, double v) {
    // Here the mean is the column that is repeated, once for each column of x.
    return normal_sd(x, arma::mat(arma::repmat(m, 1, x.n_cols)), std::sqrt(v));
}

arma::vec pdfnor11_(const arma::vec& x, const arma::vec& m, double h) {
    const double s = std::sqrt(h);
    const arma::vec z = (x - m) * s;
    // log(s) is added because s is the reciprocal of the standard deviation: h = 0.25 gives s =
    // 0.5, the same density as a variance of 4.
    return (-kv::lnsqrt2pi + std::log(s)) - 0.5 * z % z;
}
