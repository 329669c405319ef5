/*
 * Draws the normal and the chi-square in separate statements, because C++ leaves the evaluation
 * order of operands within one expression open and the draw order decides which values a seed
 * gives.
 */
#include "distributions/tvariates.h"

#include <cmath>

#include "distributions/gammavariates.h"
#include "distributions/uniform.h"

double rndt_(double nu, double mu, double s2) {
    const double s = std::sqrt(s2);
    const double z = rndn_();
    const double w = rndc_(nu);
    return s * z / std::sqrt(w / nu) + mu;
}

double rta(double nu, double mu, double s2) {
    const double s = std::sqrt(s2);
    const double z = rndn_(1)(0);
    const double w = rndc_(nu);
    return mu + s * z / std::sqrt(w / nu);
}

double rndt_() {
    const double z = rndn_();
    const double w = rndc_(4.0);
    // w / nu with nu = 4.
    return z / std::sqrt(w * 0.25);
}

arma::vec rndt_(int n, double nu) {
    const arma::vec z = rndn_(n);
    const arma::vec w = rndc_(n, nu);
    return z / arma::sqrt(w / nu);
}
