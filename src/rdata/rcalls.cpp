#include "rdata/rcalls.h"
#include "rdata/convert.h"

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
template <typename... Args>
arma::mat by_column(const char* pkg, const char* fun, const arma::mat& M, arma::uword each,
                    const Args&... args) {
    if (M.n_cols == 0 || each == 0) return arma::mat(M.n_cols, each, arma::fill::zeros);
    Rcpp::Function f(Rcpp::Environment(package_env(pkg)).get(fun));
    const arma::vec v = rtoaclone_(rcall("package:base", "apply", M, 2, f, args...));
    return arma::reshape(v, each, M.n_cols).t();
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
    return by_column("package:base", "mean", M, 1, Rcpp::Named("na.rm") = true);
}

arma::vec sdmatcna_(arma::mat M) {
    return by_column("package:stats", "sd", M, 1, Rcpp::Named("na.rm") = true);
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
    return by_column("package:stats", "quantile", M, p.n_elem, Rcpp::Named("probs") = p,
                     Rcpp::Named("na.rm") = true);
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

arma::vec ineff_(arma::mat M) {
    arma::vec e = rtoaclone_(rcall("package:coda", "effectiveSize", M));
    // coda gives an effective size of 0 to any chain whose variance is below
    // its tolerance (sd below about 1e-8), however it mixes; the effective
    // size does not depend on the scale, so such a column is handed over
    // again at unit sd. A constant column keeps its 0.
    const arma::rowvec sd = arma::stddev(M, 0, 0);
    const arma::uvec small = arma::find(e == 0.0 && sd.t() > 0.0);
    if (!small.is_empty()) {
        arma::mat S = M.cols(small);
        S.each_row() /= sd.cols(small);
        e(small) = rtoaclone_(rcall("package:coda", "effectiveSize", S));
    }
    arma::vec G(M.n_cols);
    G.fill(static_cast<double>(M.n_rows));
    return G / e;
}

Rcpp::NumericMatrix mcmc_(arma::mat M) {
    return Rcpp::NumericMatrix(rcall("package:coda", "mcmc", arma::mat(M.t()),
                                     Rcpp::Named("start") = 1,
                                     Rcpp::Named("end") = static_cast<int>(M.n_cols),
                                     Rcpp::Named("thin") = 1));
}
