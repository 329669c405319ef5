// Helpers of the benchmark programs.
#pragma once

#include <RcppArmadillo.h>

#include <chrono>
#include <iostream>
#include <sstream>

#include "basis/basis.h"

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The additive-model basis with grid knots, and a vector of ones (one per
// block) for the prior means, sds and divisors of lambda*.
struct benchbasis {
    vekreg S;
    arma::vec ones;
    benchbasis(const arma::mat& X, const arma::mat& Z, const arma::Col<int>& nknots,
               const arma::vec& pmean)
        : S(makebasisdatOU_(X, Z, nknots, arma::Col<int>(nknots.n_elem, arma::fill::zeros), pmean)),
          ones(S.bsizes.n_elem, arma::fill::ones) {}
};

// Discards standard output while alive.
struct quietstdout {
    std::ostringstream sink;
    std::streambuf* old;
    quietstdout() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~quietstdout() { std::cout.rdbuf(old); }
};
