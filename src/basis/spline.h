// Natural cubic-spline basis in ordinate form, its derivative bases and the
// O-U difference matrices of the smoothness prior.
#pragma once

#include <RcppArmadillo.h>

// The spline record of one covariate with S knots and n data.
struct veksplinemakedat {
    arma::mat B;    // basis at the data
    arma::mat dB;   // first-derivative basis
    arma::mat d2B;  // second-derivative basis
    arma::mat Psi;  // n x S slope pieces of the cubic Hermite form
    arma::mat Phi;  // n x S value pieces of the cubic Hermite form
    arma::mat M;    // S x S map from ordinates to knot slopes
    arma::mat OUf;  // forward O-U matrix
    arma::mat A;    // S x S tridiagonal slope system
    arma::mat C;    // S x S right-hand side of the slope system (M = A^-1 C)
    arma::mat OUb;  // backward O-U matrix
    arma::vec h;    // h(0) = t(0), h(i) = t(i) - t(i-1)
};

// x: the data; t: S >= 2 knots, finite and strictly increasing (otherwise
// std::invalid_argument). c == 1 applies the sum-to-zero reduction, which
// eliminates the first ordinate when e == 1 and the last one otherwise, and
// with d == 1 puts a column of ones in front of the reduced B. Data outside
// [t(0), t(S-1)] or NaN give rows of zeros.
veksplinemakedat makesplinedat_(arma::vec x, arma::vec t, int c, int d, int e);

namespace kv {
// The same record with only B, M, OUf, A, C, OUb and h: for the builders
// that read the basis and the O-U matrices (dB, d2B, Psi and Phi stay empty).
veksplinemakedat splinebasis(const arma::vec& x, const arma::vec& t, int c, int d, int e);
}  // namespace kv
