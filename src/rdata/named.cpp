/*
 * Turns a double matrix into an R matrix with dimension names. The public functions differ in the
 * names they supply; labelled checks those against the shape of X, copies X into R memory and
 * attaches them.
 */
#include "rdata/named.h"

#include <stdexcept>
#include <string>

namespace {

// The shape is checked here, so that a mismatch is a C++ exception and
// never an R error raised through C++ frames by R's dimnames check.
Rcpp::NumericMatrix labelled(const arma::mat& X, SEXP rownames, SEXP colnames) {
    const R_xlen_t nc = Rf_xlength(colnames);
    // The type test also rejects NULL, even for a matrix without columns, whereas row names may be
    // NULL.
    if (TYPEOF(colnames) != STRSXP || nc != static_cast<R_xlen_t>(X.n_cols))
        throw std::invalid_argument("column names: " + std::to_string(nc) +
                                    " names for " + std::to_string(X.n_cols) + " columns");
    if (rownames != R_NilValue && Rf_xlength(rownames) != static_cast<R_xlen_t>(X.n_rows))
        throw std::invalid_argument("row names: " + std::to_string(Rf_xlength(rownames)) +
                                    " names for " + std::to_string(X.n_rows) + " rows");
    Rcpp::NumericMatrix M = Rcpp::wrap(X);
    M.attr("dimnames") = Rcpp::List::create(rownames, colnames);
    return M;
}

}  // namespace

// The names follow the column order of summary_, so X must have exactly six columns.
Rcpp::NumericMatrix nummatwithcolnames_(arma::mat X) {
    Rcpp::CharacterVector cn = {"postmean", "postsd", "postmedian", "lower", "upper", "ineff"};
    return labelled(X, R_NilValue, cn);
}

Rcpp::NumericMatrix nummatwithcolnames0_(arma::mat X) {
    Rcpp::CharacterVector cn = {"priormean", "priorsd"};
    return labelled(X, R_NilValue, cn);
}

Rcpp::NumericMatrix nummatwithcolnames_(arma::mat X, SEXP names) {
    return labelled(X, R_NilValue, names);
}

// The row names follow the row order of summaryout_; any shape but 5 x 6 throws.
Rcpp::NumericMatrix nummatwithcolnamesout_(arma::mat X) {
    Rcpp::CharacterVector rn = {"mean", "sd", "median", "q.025", "q.975"};
    Rcpp::CharacterVector cn = {"atetrue", "atebayes", "coverbayes", "marg", "ateIK", "coverIK"};
    return labelled(X, rn, cn);
}
