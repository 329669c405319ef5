#include "updates/loglik.h"

#include <algorithm>
#include <cmath>

#include "distributions/distributions.h"
#include "toolkit/constants.h"
#include "toolkit/linalg.h"

namespace {

// Sum of the log probabilities of binary responses: logp(m, true) is
// log P(y = 1 | m) and logp(m, false) log P(y = 0 | m); a response other
// than 0 or 1 contributes other(y, m).
template <class LogP, class Other>
double binary_loglik(const arma::vec& y, const arma::vec& m, LogP logp, Other other) {
    // The loop indexes with operator[], which does not check bounds, so unequal lengths must stop
    // here or m could be read past its end.
    arma::arma_assert_same_size(m, y, "element-wise multiplication");
    double sum = 0.0;
    for (arma::uword i = 0; i < y.n_elem; ++i) {
        const double yi = y[i];
        // The comparison is exact: NaN and fractional responses equal neither value and go to
        // other.
        if (yi == 1.0 || yi == 0.0)
            sum += logp(m[i], yi == 1.0);
        else
            sum += other(yi, m[i]);
    }
    return sum;
}

// log((1 - P)(1 - y) + P y) for a distribution function with both tails
// given by cdf(x, lower).
template <class Cdf>
double binary_formula(double y, double m, Cdf cdf) {
    // With y = 0.25 and P = 0.4 this is log(0.6 * 0.75 + 0.4 * 0.25) = log 0.55. A y outside [0,
    // 1] can make the argument negative and the result NaN.
    return std::log(cdf(m, false) * (1.0 - y) + cdf(m, true) * y);
}

}  // namespace

double likreg_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double v) {
    return arma::accu(pdfnor1_(y, arma::vec(X * beta), v));
}

double likreg1_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double h) {
    return arma::accu(pdfnor11_(y, arma::vec(X * beta), h));
}

double likregv_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, const arma::vec& v) {
    return arma::accu(pdfnor1_(y, arma::vec(X * beta), v));
}

double likreg_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1, const arma::mat& X2,
               const arma::vec& beta, double vA, double vB) {
    return likreg_(y1, X1, beta, vA) + likreg_(y2, X2, beta, vB);
}

double kv::regloglikmax(const arma::vec& y, const arma::mat& X) {
    const double none = arma::datum::inf;
    const arma::uword n = X.n_rows, k = X.n_cols;
    if (n <= k || y.n_elem != n) return none;
    // R of [X, y] = Q R, one block of rows at a time stacked under the R so
    // far (an orthogonal reduction, as backward stable as one factorisation);
    // LAPACK's Householder QR (through the matrix library's binding), which
    // leaves Q unformed
    const arma::uword block = std::max<arma::uword>(4096, 2 * (k + 1));
    arma::blas_int cols = static_cast<arma::blas_int>(k + 1);
    arma::mat R, M;
    arma::vec tau(k + 1), work;
    for (arma::uword i = 0; i < n; i += block) {
        const arma::uword last = std::min(n, i + block) - 1;
        M = arma::join_cols(R, arma::join_rows(X.rows(i, last), y.rows(i, last)));
        arma::blas_int rows = static_cast<arma::blas_int>(M.n_rows), lwork = -1, info = 0;
        double size = 0.0;
        arma::lapack::geqrf(&rows, &cols, M.memptr(), &rows, tau.memptr(), &size, &lwork, &info);
        lwork = std::max(cols, static_cast<arma::blas_int>(size));
        work.set_size(lwork);
        arma::lapack::geqrf(&rows, &cols, M.memptr(), &rows, tau.memptr(), work.memptr(), &lwork,
                            &info);
        R = arma::trimatu(M.head_rows(k + 1));
        if (info != 0 || !R.is_finite()) return none;
    }
    // the residual norm is |R(k, k)|, the column norms of X those of R's
    // first k columns; the computed R is the exact one of [X, y] + E with
    // column j of E at most g times column j of [X, y] in norm
    const double g = (n + k + 1.0) * (k + 1.0) * arma::datum::eps;
    const double rho = std::abs(R(k, k)), ynorm = arma::norm(R.col(k));
    double coef = 0.0;  // sum_j |x_j| times the norm of column j, x the fit
    if (k > 0) {
        arma::mat S = R.submat(0, 0, k - 1, k - 1);
        for (arma::uword j = 0; j < k; ++j) {
            const double c = arma::norm(S.col(j));
            if (!(c > 0.0)) return none;
            S.col(j) /= c;
        }
        // full column rank to working accuracy: a reciprocal condition of the
        // scaled columns above sqrt(g), where the fit is still good to about
        // sqrt(g) of its size
        arma::vec sv;
        if (!arma::svd(sv, S) || !(sv.min() > std::sqrt(g) * sv.max())) return none;
        arma::vec x = R.col(k).head(k);  // the fit in the scaled columns
        kv::uppersolve(S, x);
        coef = arma::norm(x, 1);
    }
    // so the true residual norm is at least rho - g (coef + ynorm); twice
    // that allowance covers the fit's own error. At or below it SSE cannot be
    // told from 0, and no finite bound holds
    const double low = rho - 2.0 * g * (coef + ynorm);
    if (!(low > 0.0)) return none;
    const double dn = static_cast<double>(n);
    // kv::ln2pi lies a unit in the last place below log(2 pi): the larger bound
    return -0.5 * dn * (ln2pi + 2.0 * std::log(low) - std::log(dn) + 1.0);
}

double likregt_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double s2,
                double nu) {
    return arma::accu(pdft1_(y, arma::vec(X * beta), s2, nu));
}

double likregtv_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, const arma::vec& s2,
                 double nu) {
    return arma::accu(pdft1vvv_(y, arma::vec(X * beta), s2, nu));
}

double likregt_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1, const arma::mat& X2,
                const arma::vec& beta, double sA, double sB, double nu) {
    return likregt_(y1, X1, beta, sA, nu) + likregt_(y2, X2, beta, sB, nu);
}

double likbinprob_(const arma::vec& y, const arma::mat& X, const arma::vec& beta) {
    const auto cdf = [](double x, bool lower) { return R::pnorm(x, 0.0, 1.0, lower, 0); };
    // The last pnorm argument, 1, asks for the log of the tail. At y = 1 and m = -40, Phi(m)
    // underflows to 0, while the log form gives about -804.6.
    return binary_loglik(
        y, arma::vec(X * beta), [](double m, bool one) { return R::pnorm(m, 0.0, 1.0, one, 1); },
        [&cdf](double yi, double m) { return binary_formula(yi, m, cdf); });
}

double likbinregt_(const arma::vec& y, const arma::mat& X, const arma::vec& beta, double nu) {
    const auto cdf = [nu](double x, bool lower) { return R::pt(x, nu, lower, 0); };
    return binary_loglik(
        y, arma::vec(X * beta), [nu](double m, bool one) { return R::pt(m, nu, one, 1); },
        [&cdf](double yi, double m) { return binary_formula(yi, m, cdf); });
}

double likbinprobl_(const arma::vec& y, const arma::mat& X, const arma::vec& beta) {
    // For y = 1 the general form m - log1pexp(m) loses its digits at large m: at m = 40 it rounds
    // to 0, while -log1pexp(-m) keeps about -4e-18.
    return binary_loglik(
        y, arma::vec(X * beta), [](double m, bool one) { return -log1pexp(one ? -m : m); },
        [](double yi, double m) { return yi * m - log1pexp(m); });
}

double likpoissnc_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                   const arma::vec& beta) {
    const arma::vec eta = X * beta + o;
    return arma::accu(y % eta - arma::exp(eta));
}

double kv::lfactsum(const arma::vec& y) { return arma::accu(lngammav_(y + 1.0)); }

double kv::likpoiss(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                    const arma::vec& beta, double lfact) {
    // lfact has to come from the same y; it does not depend on beta, so it stays valid while beta
    // changes.
    return likpoissnc_(y, X, o, beta) - lfact;
}

double likpoiss_(const arma::vec& y, const arma::mat& X, const arma::vec& o,
                 const arma::vec& beta) {
    return kv::likpoiss(y, X, o, beta, kv::lfactsum(y));
}

double likregsn_(const arma::vec& y, const arma::mat& X, const arma::vec& theta, double s2) {
    const arma::uword k = X.n_cols;
    const double delta = theta(k);
    const arma::vec m = X * theta.rows(0, k - 1);
    const double w = s2 + delta * delta;
    const double normal = arma::accu(pdfnor1_(y, m, w));
    // Since 1 - delta^2 / w = s2 / w, this equals delta / (sqrt(s2) sqrt(w)). With delta = 3 and
    // s2 = 16, w = 25 and c = 0.12 / 0.8 = 0.15.
    const double c = (delta / w) / std::sqrt(1.0 - delta * delta / w);
    // log Phi on the log scale, finite far in the lower tail
    double skew = 0.0;
    for (arma::uword i = 0; i < y.n_elem; ++i) skew += R::pnorm(c * (y[i] - m[i]), 0.0, 1.0, 1, 1);
    // The factor 2 of each density adds ln 2 per observation. With delta = 0 each skew term is log
    // 0.5, the two cancel and the normal log-likelihood is left.
    return normal + y.n_elem * kv::ln2 + skew;
}
