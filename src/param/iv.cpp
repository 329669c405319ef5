/*
 * Evaluates normal log-likelihoods in two ways: likiv_ adds the density of the first-stage errors
 * to that of y1 given those errors, while the functions of theta share one evaluator that treats
 * both equations jointly. That evaluator receives the mapping from three parameters to a precision
 * matrix as a callable, the only point where the plain and log-Cholesky forms differ. The negated
 * forms delegate to the log-Cholesky one, which suits a minimiser.
 */
#include "param/iv.h"

#include <cmath>
#include <stdexcept>

#include "distributions/distributions.h"
#include "toolkit/toolkit.h"

namespace {

// The two-equation log-likelihood with Lambda = precision(t2, t3, t4). The
// precision of (y1_i, y2_i) is A'Lambda A with A = [[1, -alpha], [0, 1]] (det
// A = 1), its mean (x_i'beta + alpha m_i, m_i) with m_i = x_i'gamma + z_i pi.
template <class Precision>
double twoequation_loglik(const arma::vec& theta, const arma::mat& data, Precision precision) {
    const arma::vec y1 = data.col(0), y2 = data.col(1), z = data.col(2);
    const arma::mat X = data.cols(3, data.n_cols - 1);
    const arma::uword h = X.n_cols;
    // With h = 2, theta splits into beta 0-1, alpha 2, gamma 3-4, pi 5 and the precision
    // parameters 6-8, so it needs at least 2h + 5 = 9 elements.
    const arma::vec beta = theta.rows(0, h - 1);
    const double alpha = theta(h);
    const arma::vec gamma = theta.rows(h + 1, 2 * h);
    const double pi = theta(2 * h + 1);
    const arma::mat Lambda = precision(theta(2 * h + 2), theta(2 * h + 3), theta(2 * h + 4));
    const arma::mat A = {{1.0, -alpha}, {0.0, 1.0}};
    const arma::mat Omega = A.t() * Lambda * A;
    const arma::vec m2 = X * gamma + z * pi;
    const arma::vec m1 = X * beta + alpha * m2;
    // Observations become columns, giving one log density per column to sum.
    const arma::mat R = arma::join_cols(y1.t(), y2.t());
    const arma::mat M = arma::join_cols(m1.t(), m2.t());
    return arma::accu(pdfmvn1_(R, M, Omega));
}

arma::mat plain_precision(double t2, double t3, double t4) { return {{t2, t3}, {t3, t4}}; }

arma::mat logchol_precision(double t2, double t3, double t4) {
    // For t2 = 0, t3 = 1, t4 = 0 the product is [[1, 1], [1, 2]], with determinant exp(2 t2 + 2
    // t4) = 1.
    const arma::mat U = {{std::exp(t2), t3}, {0.0, std::exp(t4)}};
    return U.t() * U;
}

}  // namespace

double likiv_(const arma::vec& y1, const arma::vec& y2s, const arma::mat& Z, const arma::mat& X2s,
              const arma::vec& delta, const arma::vec& pi, double s2, const arma::mat& P) {
    // the stacked errors are split into rows of a = cols(P) values
    if (P.n_cols == 0)
        throw std::invalid_argument("likiv_(): the first-stage precision has no columns");
    const arma::uword a = P.n_cols;
    const arma::vec v = y2s - X2s * pi;
    // Row i collects the errors of observation i: with a = 2 the stack (1, 2, 3, 4) becomes rows
    // (1, 2) and (3, 4).
    const arma::mat V = vectomatbyrow_(v, static_cast<int>(a));
    const arma::vec f1 = pdfmvn1_(arma::mat(V.t()), arma::mat(a, y1.n_elem, arma::fill::zeros), P);
    const arma::vec m = arma::join_rows(Z, V) * delta;
    const arma::vec f2 = pdfnor1_(y1, m, s2);
    return arma::accu(f1 + f2);
}

double likiv1_(const arma::vec& theta, const arma::mat& data) {
    return twoequation_loglik(theta, data, plain_precision);
}

double likivlogchol_(const arma::vec& theta, const arma::mat& data) {
    return twoequation_loglik(theta, data, logchol_precision);
}

double likivlogcholN_(const arma::vec& theta, const arma::mat& data) {
    return -likivlogchol_(theta, data);
}

double likivlogcholN1_(const arma::vec& sub, arma::vec theta, const arma::Col<unsigned int>& idx,
                       const arma::mat& data) {
    // theta was taken by value, so the caller's vector keeps its elements; sub must be as long as
    // idx.
    theta.elem(idx) = sub;
    return -likivlogchol_(theta, data);
}
