/*
 * Computes log densities from Cholesky factors. The vector and matrix normal and Student-t
 * routines factor the precision once, unless the caller supplies the factor, turn each deviation x
 * - mu into z = U (x - mu), and combine z'z with half the log determinant. One scalar observation
 * against many components needs no factor and goes through normal_components or t_components. The
 * Wishart pair factors both of its matrices for their log determinants and adds a trace term. No
 * state is kept between calls, and arma::chol throws on a matrix that is not positive definite,
 * which ends the call without a result.
 */
#include "distributions/mvdens.h"

#include <cmath>

#include "distributions/gammadens.h"
#include "distributions/tdens.h"
#include "toolkit/constants.h"
#include "toolkit/toolkit.h"

namespace {

// s = sum log U_ii.
double half_logdet(const arma::mat& U) { return 0.5 * lndet1_(U); }

// The t density's normalising constant in k dimensions, plus s.
double t_const(double nu, double k, double s) { return kv::tlognorm(nu, k) + s; }

// The mean and precision are already absorbed in z and s, so only z'z is left to form. For z = (1,
// 2) and s = 0 this gives -log(2 pi) - 5/2, about -4.338.
double normal_log(const arma::vec& z, double s) {
    return (s - (z.n_elem * 0.5) * kv::ln2pi) - arma::dot(z, z) * 0.5;
}

double t_log(const arma::vec& z, double s, double nu) {
    const double k = z.n_elem;
    return t_const(nu, k, s) - kv::tkernel((k + nu) * 0.5, arma::dot(z, z) / nu);
}

// The quadratic-form factor z_i = U (X - M)_i of every column, passed to f
// with the column index.
template <class F>
void each_column(const arma::mat& X, const arma::mat& M, const arma::mat& U, F f) {
    // X and M need equal dimensions, since the subtraction does not recycle a single mean column.
    const arma::mat D = X - M;
    for (arma::uword i = 0; i < D.n_cols; ++i) f(i, arma::vec(U * D.col(i)));
}

// Entry i: the normal log density of x with mean mean(i) and precision
// c w_i, through the standard deviation sqrt((1/c)/w_i).
template <class Mean>
arma::vec normal_components(double x, Mean mean, double c, const arma::rowvec& w) {
    const double v = 1.0 / c;
    arma::vec out(w.n_elem);
    for (arma::uword i = 0; i < w.n_elem; ++i) {
        // With c = 2 and w_i = 2 the variance is 0.5/2 = 0.25 and sd is 0.5; -log(sd) then
        // supplies the half log precision.
        const double sd = std::sqrt(v / w(i));
        const double t = (x - mean(i)) / sd;
        out(i) = -kv::lnsqrt2pi - std::log(sd) - t * (t * 0.5);
    }
    return out;
}

// Entry i: pdft1_(x, mean(i), (1/c)/r_i, nu_i).
template <class Mean>
arma::vec t_components(double x, Mean mean, double c, const arma::rowvec& r, const arma::vec& nu) {
    // pdft1_ takes a squared scale, so the inverse scale c r_i is passed as its reciprocal.
    const double v = 1.0 / c;
    arma::vec out(r.n_elem);
    for (arma::uword i = 0; i < r.n_elem; ++i) out(i) = pdft1_(x, mean(i), v / r(i), nu(i));
    return out;
}

}  // namespace

double pdfmvn1_(const arma::vec& x, const arma::vec& mu, const arma::mat& P) {
    return pdfmvn1a_(x, mu, arma::chol(P));
}

double pdfmvn1a_(const arma::vec& x, const arma::vec& mu, const arma::mat& R) {
    const arma::vec d = x - mu;
    return normal_log(R * d, half_logdet(R));
}

arma::vec pdfmvn1_(const arma::mat& X, const arma::mat& M, const arma::mat& P) {
    const arma::mat U = arma::chol(P);
    // The factor and its log determinant are shared by all columns, so they are computed once,
    // outside the loop.
    const double s = half_logdet(U);
    arma::vec out(X.n_cols);
    each_column(X, M, U, [&](arma::uword i, const arma::vec& z) { out(i) = normal_log(z, s); });
    return out;
}

arma::vec pdfmvn2_(double x, const arma::rowvec& mu, double c, const arma::rowvec& w) {
    return normal_components(
        x, [&mu](arma::uword i) { return mu(i); }, c, w);
}

arma::vec pdfmvn2_(double x, double mu, double c, const arma::rowvec& w) {
    return normal_components(
        x, [mu](arma::uword) { return mu; }, c, w);
}

arma::vec pdfmvn2_(const arma::vec& x, const arma::vec& mu, const arma::mat& P,
                   const arma::rowvec& lambda) {
    const arma::rowvec r = arma::sqrt(lambda);
    const arma::mat U = arma::chol(P);
    const arma::vec d = x - mu;
    // A column times a row gives a k x K matrix whose column j is sqrt(lambda_j) U d, so one
    // factorisation serves every component.
    const arma::mat Z = (U * d) * r;
    const double L = lndet1_(U);
    const arma::rowvec t = arma::sum(-kv::lnsqrt2pi - (Z % Z) * 0.5, 0);
    // Scaling P by lambda_j adds (k/2) log lambda_j, that is k log r_j, to the half log
    // determinant. For k = 2 and lambda_j = 4 this is 2 log 2, half of log 16.
    return ((x.n_elem * arma::log(r) + 0.5 * L) + t).t();
}

double pdfmvt1_(double x, double mu, double h, double nu) {
    const double d = x - mu;
    // In one dimension the factor of h is sqrt(h), so 0.5 log h takes the place of s.
    return t_const(nu, 1.0, 0.0) + 0.5 * std::log(h) -
           kv::tkernel((nu + 1.0) * 0.5, h * d * d / nu);
}

double pdfmvt1_(const arma::vec& x, const arma::vec& mu, const arma::mat& P, double nu) {
    return kv::pdfmvt1chol(x, mu, arma::chol(P), nu);
}

double kv::pdfmvt1chol(const arma::vec& x, const arma::vec& mu, const arma::mat& U, double nu) {
    const arma::vec d = x - mu;
    return t_log(U * d, half_logdet(U), nu);
}

arma::vec pdfmvt1_(const arma::mat& X, const arma::mat& M, const arma::mat& P, double nu) {
    const double k = X.n_rows, a = (k + nu) * 0.5;
    const arma::mat U = arma::chol(P);
    const double C = t_const(nu, k, half_logdet(U));
    arma::vec out(X.n_cols);
    each_column(X, M, U, [&](arma::uword i, const arma::vec& z) {
        out(i) = C - kv::tkernel(a, arma::dot(z, z) / nu);
    });
    return out;
}

arma::vec pdfmvt1a_(const arma::mat& X, const arma::mat& M, const arma::mat& P, double nu) {
    const double k = X.n_rows, a = (k + nu) * 0.5;
    const arma::mat U = arma::chol(P);
    const double C = t_const(nu, k, half_logdet(U));
    // One matrix product replaces the column loop; the column sums of Q % Q are the quadratic
    // forms.
    const arma::mat Q = U * (X - M);
    const arma::vec q = arma::sum(Q % Q, 0).t();
    return C - kv::tkernel(a, arma::vec(q / nu));
}

arma::vec pdfmvt2_(double x, double mu, double c, const arma::rowvec& r, const arma::vec& nu) {
    return t_components(
        x, [mu](arma::uword) { return mu; }, c, r, nu);
}

arma::vec pdfmvt2r_(double x, const arma::rowvec& mu, double c, const arma::rowvec& r,
                    const arma::vec& nu) {
    return t_components(
        x, [&mu](arma::uword i) { return mu(i); }, c, r, nu);
}

arma::vec pdfmvt2_(const arma::vec& x, const arma::vec& mu, const arma::mat& P,
                   const arma::rowvec& lambda, const arma::vec& nu) {
    const double k = x.n_elem;
    const arma::rowvec r = arma::sqrt(lambda);
    const arma::vec a = (nu + k) * 0.5;
    arma::vec c(nu.n_elem);
    // The degrees of freedom differ by component, so the normalising constant and the kernel
    // coefficient a(j) are both formed per component.
    for (arma::uword j = 0; j < nu.n_elem; ++j) c(j) = kv::tlognorm(nu(j), k);
    const arma::mat U = arma::chol(P);
    const double s = half_logdet(U);
    const arma::vec d = x - mu;
    const arma::mat Z = (U * d) * r;
    // The element-wise division pairs component j with nu_j, so lambda and nu must have the same
    // length.
    const arma::vec e = arma::sum(Z % Z, 0).t() / nu;
    arma::vec kern(e.n_elem);
    for (arma::uword j = 0; j < kern.n_elem; ++j) kern(j) = kv::tkernel(a(j), e(j));
    return ((c + k * arma::log(r).t()) + s) - kern;
}

double pdfwish1_(const arma::mat& W, const arma::mat& R, double nu) {
    const arma::uword p = W.n_rows;
    if (p == 1) return pdfg1_(W(0, 0), nu * 0.5, R(0, 0) * 0.5);
    const double h = nu * 0.5;
    // lndet1_ of a factor stands for the full log determinant here, hence the weight nu/2 on R.
    // With p = 2 and nu = 5 the log determinant of W gets (5 - 2 - 1)/2 = 1. The Cholesky factors
    // read one triangle but the trace uses all entries, so W and R must be symmetric for the terms
    // to agree.
    return h * lndet1_(arma::chol(R)) + (-(p * h) * kv::ln2 - lnmgamma_(p, h)) +
           ((nu - p - 1.0) * 0.5) * lndet1_(arma::chol(W)) - 0.5 * arma::trace(W * R);
}

double pdfiwish1_(const arma::mat& W, const arma::mat& S, double nu) {
    const arma::uword p = W.n_rows;
    if (p == 1) return pdfig1_(W(0, 0), nu * 0.5, S(0, 0) * 0.5);
    const double h = nu * 0.5;
    // The log determinant of W enters with a negative weight, and the trace takes the inverse of
    // W. With p = 2 and nu = 5 the weight is -(2 + 5 + 1)/2 = -4.
    return ((-(p * h) * kv::ln2 - lnmgamma_(p, h)) + h * lndet1_(arma::chol(S))) -
           ((p + nu + 1.0) * 0.5) * lndet1_(arma::chol(W)) - 0.5 * arma::trace(arma::inv(W) * S);
}
