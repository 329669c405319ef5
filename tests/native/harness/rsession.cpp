/*
 * Runs R code given as text in the embedded session and turns the result into C++ values. The
 * conversions all go through eval, which parses the text, evaluates its expressions in turn and
 * turns R failures into C++ exceptions. The R session must already be running, and variables set
 * by one call remain for the next.
 */
#include "rsession.h"

#include <R_ext/Parse.h>
#include <stdexcept>

namespace rtest {

SEXP eval(const std::string& code) {
    Rcpp::Shield<SEXP> text(Rf_mkString(code.c_str()));
    ParseStatus status;
    Rcpp::Shield<SEXP> exprs(R_ParseVector(text, -1, &status, R_NilValue));
    // The whole text is parsed first, so a syntax error leaves none of it evaluated.
    if (status != PARSE_OK) throw std::runtime_error("R parse error in: " + code);
    SEXP value = R_NilValue;
    for (R_xlen_t i = 0; i < Rf_xlength(exprs); ++i) {
        int failed = 0;
        value = R_tryEval(VECTOR_ELT(exprs, i), R_GlobalEnv, &failed);
        if (failed) {
            SEXP msg = R_tryEval(Rf_lang1(Rf_install("geterrmessage")), R_GlobalEnv, &failed);
            throw std::runtime_error("R error in: " + code + ": " +
                                     (failed ? std::string("?") : std::string(CHAR(STRING_ELT(msg, 0)))));
        }
    }
    // The value of the last expression, or NULL for empty code, is returned unprotected; a caller
    // must protect it before R allocates again.
    return value;
}

double num(const std::string& code) {
    Rcpp::NumericVector v(eval(code));
    if (v.size() != 1) throw std::runtime_error("not a single number: " + code);
    return v[0];
}

arma::vec vec(const std::string& code) {
    Rcpp::NumericVector v(eval(code));
    // Armadillo copies the memory here, so the result outlives the R vector.
    return arma::vec(v.begin(), v.size());
}

arma::mat mat(const std::string& code) {
    Rcpp::RObject x(eval(code));
    Rcpp::NumericVector v(x);
    if (Rf_isMatrix(v)) {
        Rcpp::NumericMatrix m(v);
        return arma::mat(m.begin(), m.nrow(), m.ncol());
    }
    return arma::mat(v.begin(), v.size(), 1);
}

void assign(const std::string& name, SEXP value) {
    // The value is protected first because Rf_install may allocate and trigger a garbage
    // collection.
    Rcpp::Shield<SEXP> v(value);
    Rf_defineVar(Rf_install(name.c_str()), v, R_GlobalEnv);
}

}  // namespace rtest
