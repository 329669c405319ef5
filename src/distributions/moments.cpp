/*
 * Converts between means with standard deviations and the parameters of gamma, inverse-gamma,
 * Dirichlet and Wishart-type distributions. The gamma and inverse-gamma functions work in ordinary
 * shape and rate or scale and double or halve at the boundary, so paramig_ and igammsd_ undo each
 * other, as do paramg_ and gammsd_.
 */
#include "distributions/moments.h"

#include <cmath>

#include "toolkit/progress.h"

double paramig_(double mean, double sd, double& nu) {
    // Solves variance = mean^2 / (alpha - 2) for the shape. Mean 2 and sd 1 give alpha 6, nu 12
    // and delta 2 * 5 * 2 = 20.
    const double alpha = mean * mean / (sd * sd) + 2.0;
    nu = 2.0 * alpha;
    return 2.0 * (alpha - 1.0) * mean;
}

double paramg_(double mean, double sd, double& nu) {
    // The rate is mean over variance and the shape is mean times rate: mean 2 and sd 1 give rate
    // 2, nu 8 and delta 4.
    const double rate = mean / (sd * sd);
    nu = 2.0 * mean * rate;
    return 2.0 * rate;
}

arma::vec paramgv_(arma::vec mean, arma::vec sd, arma::vec& nu) {
    const arma::vec rate = mean / (sd % sd);
    nu = 2.0 * (mean % rate);
    return 2.0 * rate;
}

double gammsd_(double nu, double delta, double& sd) {
    const double rate = 0.5 * delta;
    const double mean = (0.5 * nu) / rate;
    sd = std::sqrt(mean / rate);
    return mean;
}

arma::vec gammsdv_(arma::vec nu, arma::vec delta, arma::vec& sd) {
    const arma::vec b = delta / 2.0;
    const arma::vec mean = (nu / 2.0) / b;
    sd = arma::sqrt(mean / b);
    return mean;
}

double igammsd_(double nu, double delta, double& sd) {
    const double a = 0.5 * nu;
    double mean = R_NaN;
    if (a <= 1.0)
        kv::printitem("the mean does not exist for nu/2 <= 1");
    else
        mean = (0.5 * delta) / (a - 1.0);
    // Tested apart from the mean: a shape in (1, 2] has a mean but no standard deviation, and a
    // shape of at most 1 prints both messages.
    if (a <= 2.0) {
        kv::printitem("the std. dev does not exist for nu/2 <= 2");
        sd = R_NaN;
    } else {
        sd = std::sqrt(mean * mean / (a - 2.0));
    }
    return mean;
}

arma::vec diricms_(arma::vec alpha, arma::vec& sd) {
    const double s = arma::accu(alpha);
    const arma::vec mean = alpha / s;
    // The second moment minus the squared mean: alpha = (1, 1) gives 2/6 - 1/4 = 1/12 under the
    // root.
    sd = arma::sqrt((alpha + 1.0) % alpha / ((s + 1.0) * s) - mean % mean);
    return mean;
}

arma::mat paramwish_(double nu, arma::mat S) {
    const double p = S.n_cols;
    // For a positive definite S the factor must be positive, so nu has to exceed p + 1.
    return arma::inv_sympd((nu - p - 1.0) * S);
}

arma::mat paramwishtoigamnorgam_(double nu, arma::mat S, arma::mat& R, double& nu1, double& h,
                                 arma::vec& b, arma::mat& C, double& nu2) {
    R = paramwish_(nu, S);
    const arma::uword p = S.n_cols;
    const double r11 = R(0, 0);
    const arma::vec r21 = R(arma::span(1, p - 1), 0);
    const arma::rowvec r12 = R(0, arma::span(1, p - 1));
    const arma::mat R22 = R(arma::span(1, p - 1), arma::span(1, p - 1));
    // For R with rows (4, 2) and (2, 3) this is 3 - 2 * 2 / 4 = 2, with h = 0.25 and b = -0.5.
    const arma::mat schur = R22 - (r21 * r12) / r11;
    nu1 = nu;
    h = 1.0 / r11;
    b = -(1.0 / r11) * r21;
    C = schur;
    nu2 = nu - 1.0;
    return C;
}
