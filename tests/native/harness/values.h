// Values the tests build their cases from.
#pragma once

#include <RcppArmadillo.h>

#include <limits>

namespace kvtest {

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

// The 1 x 1 matrix holding v.
inline arma::mat one(double v) { return arma::mat(1, 1, arma::fill::value(v)); }

}  // namespace kvtest
