#include "distributions/pdfavg.h"

#include <cmath>

double pdfavg_(arma::rowvec x, arma::rowvec& w) {
    // Armadillo's max starts from -Inf and takes only strictly greater
    // entries, so NaN entries never become the maximum
    const double m = arma::max(x);
    w = arma::exp(x - m);
    return m + std::log(arma::mean(w));
}
