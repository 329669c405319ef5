/*
 * Draws variances, precisions and mixture weights from gamma and chi-square variates. The variance
 * and precision draws share posterior_gamma and differ in which way they divide; lamstgen_ applies
 * the precision draw to each coefficient block. The two weight functions divide chi-square
 * variates by scaled squared residuals.
 */
#include "updates/scaledraws.h"

#include <cmath>

#include "distributions/distributions.h"
#include "toolkit/toolkit.h"

namespace {

// Writes the posterior pair and returns one Gamma(nu1/2, 1) variate.
double posterior_gamma(double sse, int n, double nu0, double d0, double& nu1, double& d1) {
    nu1 = n + nu0;
    d1 = sse + d0;
    return rndg_(nu1 * 0.5);
}

}  // namespace

double s2regupdate_(const arma::vec& e, int n, double nu0, double d0, double& nu1) {
    nu1 = n + nu0;
    return d0 + arma::dot(e, e);
}

double s2reggen_(const arma::vec& e, int n, double nu0, double d0, double& nu1, double& d1) {
    return kv::s2gensse(arma::dot(e, e), n, nu0, d0, nu1, d1);
}

double kv::s2gensse(double sse, int n, double nu0, double d0, double& nu1, double& d1) {
    const double g = posterior_gamma(sse, n, nu0, d0, nu1, d1);
    // With d1 = 8 and g = 2 the variance is 4 / 2 = 2; the precision draw forms the reciprocal, 2
    // / 4 = 0.5.
    return (d1 * 0.5) / g;
}

double tau2reggen_(const arma::vec& e, int n, double nu0, double d0, double& nu1, double& d1) {
    return kv::tau2gensse(arma::dot(e, e), n, nu0, d0, nu1, d1);
}

double kv::tau2gensse(double sse, int n, double nu0, double d0, double& nu1, double& d1) {
    const double g = posterior_gamma(sse, n, nu0, d0, nu1, d1);
    return g / (d1 * 0.5);
}

arma::vec lamstgen_(const arma::vec& beta, const arma::field<arma::vec>& beta0f,
                    const arma::field<arma::mat>& L0pf_, const arma::Col<int>& bsizes,
                    const arma::vec& nu0, const arma::vec& d0, int K, const arma::vec& c,
                    arma::vec& nu1, arma::vec& d1, arma::vec& lam) {
    arma::vec lamst(K, arma::fill::zeros);
    arma::uword r = 0;
    for (int j = 0; j < K; ++j) {
        const int s = bsizes(j);
        // a block of size 0 makes the row range run backwards, which rows() rejects
        const arma::uword last = r + static_cast<arma::uword>(s) - 1;
        // L0pf_(j) turns the block's deviation into independent terms, and dividing by sqrt(c(j))
        // moves c(j) into them. The block then acts as s residuals with precision lambda*_j, which
        // is what tau2reggen_ expects.
        const arma::vec u = L0pf_(j) * (beta.rows(r, last) - beta0f(j)) / std::sqrt(c(j));
        double nu1j, d1j;
        const double draw = tau2reggen_(u, s, nu0(j), d0(j), nu1j, d1j);
        lam(j) = draw / c(j);
        lamst(j) = draw;
        nu1(j) = nu1j;
        d1(j) = d1j;
        r += static_cast<arma::uword>(s);
    }
    return lamst;
}

arma::vec lamreggen_(const arma::vec& y, int n, const arma::mat& X, const arma::vec& beta,
                     double s2, double nu) {
    return kv::lamresgen(y - X * beta, n, s2, nu);
}

arma::vec kv::lamresgen(const arma::vec& e, int n, double s2, double nu) {
    // Large residuals get small weights: with s2 = 1 and nu = 4, e = 3 gives q = 13 and a mean
    // squared weight of 5 / 13, while e = 0 gives q = 4 and 5 / 4.
    const arma::vec q = e % e / s2 + nu;
    const arma::vec chi = rndc_(n, nu + 1.0);
    return arma::sqrt(chi / q);
}

arma::vec lamsuregen_(const arma::vec& y, int n, int m, const arma::vec& mu, const arma::mat& Om,
                      double nu) {
    // Column i holds the m residuals of observation i, so Om * E applies Om to each observation.
    // Multiplying elementwise by E and summing down columns gives the n quadratic forms without
    // building an n x n matrix.
    const arma::mat E = vectomatbycol_(y - mu, m);
    // the number of observations is checked against n before any draw
    const arma::vec q = arma::sum(E % (Om * E), 0).t() + arma::vec(n, arma::fill::value(nu));
    const arma::vec chi = rndc_(n, m + nu);
    return arma::sqrt(chi / q);
}
