/*
 * Builds summary tables of location, spread and quantiles from posterior draws or from a known
 * distribution. The draw-based routes work on draws in rows, because the moment and quantile
 * helpers run down columns, and take their quantiles from R in the order median, 2.5 %, 97.5 %.
 * The order set by summary_probs fixes the order of the quantile columns in the tables, so the two
 * must change together.
 */
#include "rdata/summary.h"
#include "distributions/distributions.h"
#include "rdata/rcalls.h"
#include "toolkit/toolkit.h"

#include <initializer_list>

namespace {

// (0.5, 0.025, 0.975): median first, then the 95 % interval.
arma::vec summary_probs() { return rbind_(rbind_(0.5, 0.025), 0.975); }

// The columns joined left to right; differing lengths fail in the join.
arma::mat columns(std::initializer_list<arma::vec> cols) {
    // T starts 0 x 0, which join_rows accepts beside a column of whatever length, so the first
    // column sets the row count.
    arma::mat T;
    for (const arma::vec& c : cols) T = arma::join_rows(T, c);
    return T;
}

// Mean (divisor G), sd (divisor G - 1) and the three quantiles Q of every
// column of X (draws in rows).
arma::mat moments_quantiles(const arma::mat& X, const arma::mat& Q) {
    const arma::vec m = arma::sum(X, 0).t() / static_cast<double>(X.n_rows);
    const arma::vec s = arma::stddev(X, 0, 0).t();
    return columns({m, s, Q.col(0), Q.col(1), Q.col(2)});
}

}  // namespace

arma::mat summary_(arma::mat draws) { return kv::drawsummary(kv::rowsinr(draws)); }

arma::mat summaryout_(arma::mat X) {
    return moments_quantiles(X, quantilem_(X, summary_probs())).t();
}

arma::mat summarywithoutineff_(arma::mat draws) {
    const arma::mat X = draws.t();
    const arma::mat Q = quantilem_(X, summary_probs());
    return columns({meanmatcna_(X), sdmatcna_(X), Q.col(0), Q.col(1), Q.col(2),
                    arma::vec(X.n_cols, arma::fill::ones)});
}

arma::mat summarymvt_(arma::vec mu, arma::mat S, arma::mat V, double nu) {
    // The sd comes from the covariance V, the quantiles from the scale matrix S; for a t
    // distribution these differ by nu / (nu - 2), so swapping them would distort both.
    const arma::vec sd = arma::sqrt(diag_(V));
    const arma::mat T = qtgv_(mu, arma::sqrt(diag_(S)), nu, summary_probs());
    return columns({mu, sd, T.col(0), T.col(1), T.col(2), arma::vec(mu.n_elem, arma::fill::ones)});
}

arma::rowvec summaryig_(double nu, double delta) {
    double sd = arma::datum::nan;
    const double mean = igammsd_(nu, delta, sd);
    const arma::mat D = rndig_(20000, 1, nu / 2, delta / 2);
    const arma::mat Q = quantilem_(D, summary_probs());
    return cbind_(cbind_(cbind_(mean, sd), arma::rowvec(Q.row(0))), 1.0);
}

namespace kv {

arma::mat drawsummary(Rcpp::NumericMatrix X) {
    const arma::mat A = alias(X);
    const arma::mat Q = quantilecolumns(X, summary_probs());
    return arma::join_rows(moments_quantiles(A, Q), ineffcolumns(A));
}

}  // namespace kv
