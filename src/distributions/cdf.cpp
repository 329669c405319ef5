#include "distributions/cdf.h"

// The element functions are called directly rather than through R vectors:
// the values are the same and a call per sweep allocates nothing in R.

namespace {

template <class T, class F>
T each(T x, F f) {
    x.transform(f);
    return x;
}

}  // namespace

double cdfn_(double x) { return Rcpp::stats::pnorm_0(x, 1, 0); }
arma::vec cdfnv_(arma::vec x) {
    return each(std::move(x), [](double v) { return cdfn_(v); });
}
arma::mat cdfn_(arma::mat X) {
    return each(std::move(X), [](double v) { return cdfn_(v); });
}

double cdfninv_(double p) { return Rf_qnorm5(p, 0.0, 1.0, 1, 0); }
arma::vec cdfninv_(arma::vec p) {
    return each(std::move(p), [](double v) { return cdfninv_(v); });
}
arma::mat cdfninv_(arma::mat P) {
    return each(std::move(P), [](double v) { return cdfninv_(v); });
}

double cdft_(double x, double nu) { return Rf_pt(x, nu, 1, 0); }
arma::vec cdftv_(arma::vec x, double nu) {
    return each(std::move(x), [nu](double v) { return cdft_(v, nu); });
}
arma::mat cdft_(arma::mat X, double nu) {
    return each(std::move(X), [nu](double v) { return cdft_(v, nu); });
}

double cdftinv_(double p, double nu) { return Rf_qt(p, nu, 1, 0); }
arma::vec cdftinv_(arma::vec p, double nu) {
    return each(std::move(p), [nu](double v) { return cdftinv_(v, nu); });
}
arma::mat cdftinv_(arma::mat P, double nu) {
    return each(std::move(P), [nu](double v) { return cdftinv_(v, nu); });
}
