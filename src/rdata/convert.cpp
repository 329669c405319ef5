/*
 * Turns R values into C++ strings, scalars and Armadillo vectors and matrices. The array
 * conversions coerce to double or integer first and then copy the elements into memory the result
 * owns, so changing the result leaves the R object alone. The clone variants duplicate the R
 * object before converting it.
 */
#include "rdata/convert.h"

#include <cmath>

namespace {

// R's coercion to the target type; other than the five numeric types fails
// with "Not compatible with requested type: [type=%s; target=%s].".
template <int RTYPE>
Rcpp::Vector<RTYPE> numeric(SEXP x) {
    return Rcpp::Vector<RTYPE>(Rcpp::r_cast<RTYPE>(x));
}

template <int RTYPE>
Rcpp::Matrix<RTYPE> numeric_matrix(SEXP x) {
    // the type test comes before the matrix test
    Rcpp::Vector<RTYPE> v = numeric<RTYPE>(x);
    return Rcpp::Matrix<RTYPE>(v);
}

double first_double(SEXP x) {
    Rcpp::NumericVector v = numeric<REALSXP>(x);
    // Only an empty input is refused; from a longer one the first element is taken, so c(3, 9)
    // gives 3.
    if (v.size() == 0)
        throw Rcpp::not_compatible("Expecting a single value: [extent=%i].", 0);
    return v[0];
}

int double_to_int(double v) {
    // NaN compares false with everything, so the range test below would let it through to an
    // undefined cast.
    if (std::isnan(v)) return NA_INTEGER;
    // Truncating before the range test lets 2147483647.5 pass as 2147483647; -3.7 becomes -3.
    v = std::trunc(v);
    if (v < -2147483648.0 || v > 2147483647.0) return NA_INTEGER;
    return static_cast<int>(v);
}

}  // namespace

std::string rtostring_(SEXP x) {
    if (TYPEOF(x) == CHARSXP) return std::string(CHAR(x));
    if (TYPEOF(x) != STRSXP || Rf_length(x) != 1)
        throw Rcpp::not_compatible("Expecting a single string value: [type=%s; extent=%i].",
                                   Rf_type2char(TYPEOF(x)), Rf_length(x));
    return std::string(CHAR(STRING_ELT(x, 0)));
}

int rtoint_(SEXP x) { return double_to_int(first_double(x)); }
int rtointclone_(SEXP x) { return rtoint_(Rcpp::clone(x)); }
double rtodouble_(SEXP x) { return first_double(x); }

arma::vec rtoa_(SEXP x) {
    Rcpp::NumericVector v = numeric<REALSXP>(x);
    return arma::vec(v.begin(), v.size());
}
arma::vec rtoaclone_(SEXP x) { return rtoa_(Rcpp::clone(x)); }

arma::rowvec rtorowa_(SEXP x) {
    Rcpp::NumericVector v = numeric<REALSXP>(x);
    return arma::rowvec(v.begin(), v.size());
}
arma::rowvec rtorowaclone_(SEXP x) { return rtorowa_(Rcpp::clone(x)); }

arma::Col<int> rtoai_(SEXP x) {
    Rcpp::IntegerVector v = numeric<INTSXP>(x);
    return arma::Col<int>(v.begin(), v.size());
}
arma::Col<int> rtoaiclone_(SEXP x) { return rtoai_(Rcpp::clone(x)); }

arma::Col<unsigned int> rtoauclone_(SEXP x) {
    Rcpp::IntegerVector v = numeric<INTSXP>(Rcpp::clone(x));
    arma::Col<unsigned int> u(v.size());
    // NA_INTEGER is the smallest int, so it becomes 0 like any negative value: (-3, NA, 4) gives
    // (0, 0, 4).
    for (R_xlen_t i = 0; i < v.size(); ++i) u(i) = v[i] < 0 ? 0u : static_cast<unsigned int>(v[i]);
    return u;
}

arma::mat rtoA_(SEXP x) {
    Rcpp::NumericMatrix m = numeric_matrix<REALSXP>(x);
    // R and Armadillo both store matrices by column, so the elements are copied in order without
    // transposing.
    return arma::mat(m.begin(), m.nrow(), m.ncol());
}
arma::mat rtoAclone_(SEXP x) { return rtoA_(Rcpp::clone(x)); }

arma::Mat<int> rtoAi_(SEXP x) {
    Rcpp::IntegerMatrix m = numeric_matrix<INTSXP>(x);
    return arma::Mat<int>(m.begin(), m.nrow(), m.ncol());
}
arma::Mat<int> rtoAiclone_(SEXP x) { return rtoAi_(Rcpp::clone(x)); }
