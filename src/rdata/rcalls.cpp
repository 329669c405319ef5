#include "rdata/rcalls.h"
#include "rdata/convert.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The environment of an attached package, as.environment(pkg) evaluated in
// the global environment. R's error (the package is not on the search list)
// is caught by R's tryCatch and reported as a C++ exception.
SEXP package_env(const char* pkg) {
    Rcpp::Shield<SEXP> name(Rf_mkString(pkg));
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install("as.environment"), name));
    try {
        return Rcpp::Rcpp_eval(call, R_GlobalEnv);
    } catch (const Rcpp::eval_error&) {
        throw Rcpp::not_compatible(
            "Cannot convert object to an environment: [type=%s; target=ENVSXP].",
            Rf_type2char(TYPEOF(name)));
    }
}

// Calls the function bound to fun in the frame of package pkg with args
// (Rcpp::Named for tagged ones) in the global environment; the head of the
// call is the function object itself, so no name is looked up when it runs.
// The arguments are C++ values, made into R objects only while the call is
// built, so that no unprotected R object lives across the look-ups.
template <typename... Args>
Rcpp::RObject rcall(const char* pkg, const char* fun, const Args&... args) {
    Rcpp::Environment env(package_env(pkg));
    Rcpp::Function f(env.get(fun));
    Rcpp::Language call(f, args...);
    Rcpp::RObject ans = Rcpp::Rcpp_eval(call, R_GlobalEnv);
    return ans;
}

// apply(M, 2L, f, args...) with f the function bound to fun in package pkg:
// one call for the whole matrix instead of one per column, with the values
// the per-column calls give. Each column yields each values; column j's are
// row j of the result. No call is made when there is nothing to compute.
// M is an R matrix of cols columns, or a matrix that is made one for the call.
template <class Matrix, typename... Args>
arma::mat by_column(const char* pkg, const char* fun, const Matrix& M, arma::uword cols,
                    arma::uword each, const Args&... args) {
    if (cols == 0 || each == 0) return arma::mat(cols, each, arma::fill::zeros);
    Rcpp::Function f(Rcpp::Environment(package_env(pkg)).get(fun));
    const arma::vec v = rtoaclone_(rcall("package:base", "apply", M, 2, f, args...));
    return arma::reshape(v, each, cols).t();
}

// coda::effectiveSize of one chain.
double effectivesize(const arma::vec& x) {
    return rtodouble_(rcall("package:coda", "effectiveSize", x));
}

// qt(p, nu), both arguments positional.
arma::vec qt_values(const arma::vec& p, double nu) {
    return rtoaclone_(rcall("package:stats", "qt", p, nu));
}

// [q, quantile(x, q)] at q = (0, n - 2 points from 0.1 to 0.9, 1). A count
// below 2 would make n - 2 wrap around to a huge unsigned size; n = 2 fails
// in the matrix library when the empty inner range is assigned.
arma::mat quantile_table(const arma::vec& x, int n, const char* fun) {
    if (n < 2)
        throw std::invalid_argument(std::string(fun) + ": n = " + std::to_string(n) +
                                    " leaves a negative number (n - 2) of inner probabilities");
    arma::vec q(n, arma::fill::zeros);
    q.rows(1, n - 2) = arma::linspace(0.1, 0.9, n - 2);
    q(n - 1) = 1.0;
    return arma::join_rows(q, quantile_(x, q));
}

}  // namespace

// na.rm is passed as logical TRUE: mean.default tests it with isTRUE(), so
// an integer 1 would leave missing values in and return NA.
double meancna_(arma::vec x) {
    return rtodouble_(rcall("package:base", "mean", x, Rcpp::Named("na.rm") = true));
}

double sdcna_(arma::vec x) {
    return rtodouble_(rcall("package:stats", "sd", x, Rcpp::Named("na.rm") = true));
}

arma::vec meanmatcna_(arma::mat M) {
    return by_column("package:base", "mean", M, M.n_cols, 1, Rcpp::Named("na.rm") = true);
}

arma::vec sdmatcna_(arma::mat M) {
    return by_column("package:stats", "sd", M, M.n_cols, 1, Rcpp::Named("na.rm") = true);
}

arma::vec quantile_(arma::vec x, arma::vec p) {
    return rtoaclone_(rcall("package:stats", "quantile", x,
                            Rcpp::Named("probs") = p, Rcpp::Named("na.rm") = true));
}

double quantiles_(arma::vec x, double p) {
    return rtodouble_(
        rcall("package:stats", "quantile", x, Rcpp::Named("probs") = p));
}

arma::mat quantilem_(arma::mat M, arma::vec p) {
    return by_column("package:stats", "quantile", M, M.n_cols, p.n_elem,
                     Rcpp::Named("probs") = p, Rcpp::Named("na.rm") = true);
}

arma::mat quantile1_(const arma::vec& x, int n) { return quantile_table(x, n, "quantile1_()"); }

arma::mat quantile0_(arma::vec x, int n) { return quantile_table(x, n, "quantile0_()"); }

arma::mat qtgv_(arma::vec mu, arma::vec s, double nu, arma::vec p) {
    const arma::rowvec t = qt_values(p, nu).t();
    arma::mat R(mu.n_elem, t.n_elem, arma::fill::zeros);
    for (arma::uword i = 0; i < mu.n_elem; ++i) R.row(i) = mu(i) + s(i) * t;
    return R;
}

arma::vec qtg_(double mu, double s, double nu, arma::vec p) {
    return mu + s * qt_values(p, nu);
}

arma::vec ineff_(arma::mat M) { return kv::ineffcolumns(M); }

Rcpp::NumericMatrix mcmc_(arma::mat M) { return kv::mcmcofrows(kv::rowsinr(M)); }

namespace kv {

Rcpp::NumericMatrix rowsinr(const arma::mat& D) {
    Rcpp::NumericMatrix X(static_cast<int>(D.n_cols), static_cast<int>(D.n_rows));
    arma::mat(X.begin(), D.n_cols, D.n_rows, false, true) = D.t();
    return X;
}

arma::mat alias(Rcpp::NumericMatrix X) {
    return arma::mat(X.begin(), X.nrow(), X.ncol(), false, true);
}

arma::mat quantilecolumns(Rcpp::NumericMatrix X, const arma::vec& p) {
    return by_column("package:stats", "quantile", X, X.ncol(), p.n_elem,
                     Rcpp::Named("probs") = p, Rcpp::Named("na.rm") = true);
}

arma::vec ineffcolumns(const arma::mat& M) {
    package_env("package:coda");
    // coda gives an effective size of 0 to any chain whose variance is below
    // its tolerance (sd below about 1e-8), however it mixes; the effective
    // size does not depend on the scale, so such a column is handed over
    // again at unit sd. A constant column keeps its 0. One chain at a time:
    // coda's autoregressive fit of a chain of G draws holds G x (order + 1)
    // doubles, and a whole table's copies would come on top of it.
    const arma::rowvec sd = arma::stddev(M, 0, 0);
    arma::vec e(M.n_cols);
    // on long chains the garbage of the previous chain's fit is collected
    // first, so that no two fits' temporaries are held at once
    const bool collect = M.n_rows >= 100000;
    for (arma::uword j = 0; j < M.n_cols; ++j) {
        if (collect) R_gc();
        arma::vec x = M.col(j);
        e(j) = effectivesize(x);
        if (e(j) == 0.0 && sd(j) > 0.0) {
            x /= sd(j);
            e(j) = effectivesize(x);
        }
    }
    arma::vec G(M.n_cols);
    G.fill(static_cast<double>(M.n_rows));
    return G / e;
}

double ineffmemory(double G) {
    // measured peaks of effectiveSize on chains of 5e5 draws, orders 1 to
    // 56: 244 bytes a draw for the regression on the draw index, 21.5 a draw
    // and lag for the embedding; taken a tenth higher for the slack of R's
    // collector, which whole fits of 1e5 to 2e6 sweeps came within
    const double lags = std::min(G - 1.0, std::floor(10.0 * std::log10(G)));
    return G * (270.0 + 23.5 * std::max(lags, 0.0));
}

Rcpp::NumericMatrix mcmcofrows(Rcpp::NumericMatrix X) {
    return Rcpp::NumericMatrix(rcall("package:coda", "mcmc", X, Rcpp::Named("start") = 1,
                                     Rcpp::Named("end") = X.nrow(),
                                     Rcpp::Named("thin") = 1));
}

}  // namespace kv
