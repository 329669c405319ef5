/*
 * Reading and writing share one scheme: a template walks the list or the field, and a converter
 * passed to it as a function handles one element. On the way in, as_list first turns the argument
 * into a true R list, then column_field or cell_field copies the converted elements into a field.
 * On the way out, field_list or cell_list builds a new list, and named, numbered or cell_named may
 * then attach names to it. The exported functions mostly just choose a template and a converter.
 * Shapes and names are checked here, so that bad input ends as a C++ exception.
 */
#include "rdata/lists.h"

#include <stdexcept>

#include "rdata/convert.h"
#include "toolkit/argchecks.h"
#include "toolkit/joins.h"

namespace {

// x itself when it is a list, else as.list(x) evaluated in the global
// environment; R's error there is caught by R's tryCatch and reported as a
// C++ exception.
Rcpp::List as_list(SEXP x) {
    if (TYPEOF(x) == VECSXP) return Rcpp::List(x);
    // The call is a fresh R object, so it stays shielded until the evaluation is over. A NULL x
    // comes back as a list of length 0.
    Rcpp::Shield<SEXP> call(Rf_lang2(Rf_install("as.list"), x));
    try {
        return Rcpp::List(Rcpp::Rcpp_eval(call, R_GlobalEnv));
    } catch (const Rcpp::eval_error&) {
        throw Rcpp::not_compatible("Could not convert using R function: %s.", "as.list");
    }
}

// An n x 1 field of the conversions of the list's elements.
template <class T, class Conv>
arma::field<T> column_field(SEXP x, Conv conv) {
    // l keeps the list protected from R's collector while its elements are converted; after
    // as.list() nothing else may refer to it. An empty list gives a 0 x 1 field.
    const Rcpp::List l = as_list(x);
    arma::field<T> f(l.size(), 1);
    for (R_xlen_t i = 0; i < l.size(); ++i) f(i, 0) = conv(l[i]);
    return f;
}

// A k x k field, k = length / 2, cell (r, c) from element r + c k; the size
// is checked first, since for six elements or more k * k exceeds the list.
template <class T, class Conv>
arma::field<T> cell_field(SEXP x, Conv conv, const char* who) {
    const Rcpp::List l = as_list(x);
    const R_xlen_t m = l.size(), k = m / 2;
    // Four elements give k = 2 and fill exactly; five also give k = 2 and the fifth is ignored.
    // Two or three give k = 1, so just the first is read, and none or one gives a 0 x 0 field. Six
    // give k = 3, and 9 > 6 throws.
    if (k * k > m)
        throw std::invalid_argument(std::string(who) + ": a list of " + std::to_string(m) +
                                    " elements cannot fill a " + kv::shape(k, k) +
                                    " field; give a list of 4");
    arma::field<T> f(k, k);
    for (R_xlen_t c = 0; c < k; ++c)
        for (R_xlen_t r = 0; r < k; ++r) f(r, c) = conv(l[r + c * k]);
    return f;
}

SEXP vec_to_r(const arma::vec& v) { return Rcpp::wrap(v); }
SEXP mat_to_r(const arma::mat& M) { return Rcpp::wrap(M); }
SEXP ivec_to_r(const arma::Col<int>& v) { return Rcpp::wrap(v); }
SEXP uvec_to_r(const arma::Col<unsigned int>& v) { return Rcpp::wrap(v); }
SEXP positions_to_r(const arma::Col<unsigned int>& v) {
    // The values become doubles before 1 is added, so the largest unsigned value cannot wrap
    // around to 0.
    return Rcpp::wrap(arma::vec(arma::conv_to<arma::vec>::from(v) + 1.0));
}

// Element i of the list from cell (i, 0), or from cell (0, i) when by_row;
// the field's bounds check rejects a field without that column or row.
template <class T, class Conv>
Rcpp::List field_list(const arma::field<T>& F, Conv conv, bool by_row = false) {
    const arma::uword n = by_row ? F.n_cols : F.n_rows;
    Rcpp::List out(n);
    // The converted element is not yet protected by anything; storing it in out at once protects
    // it before the next conversion allocates. With n = 0 no cell is touched and the list is
    // empty.
    for (arma::uword i = 0; i < n; ++i) out[i] = conv(by_row ? F(0, i) : F(i, 0));
    return out;
}

// The four cells of a 2 x 2 field, column by column.
template <class T, class Conv>
Rcpp::List cell_list(const arma::field<T>& F, Conv conv, const char* who) {
    if (F.n_rows != 2 || F.n_cols != 2)
        throw std::invalid_argument(std::string(who) + ": the field is " +
                                    kv::shape(F.n_rows, F.n_cols) + ", not 2 x 2");
    Rcpp::List out(4);
    for (arma::uword c = 0; c < 2; ++c)
        for (arma::uword r = 0; r < 2; ++r) out[r + 2 * c] = conv(F(r, c));
    return out;
}

// R's own checks of a names attribute, made here so that a bad vector is a
// C++ exception and never an R error raised through C++ frames.
Rcpp::List named(Rcpp::List l, SEXP names) {
    if (names != R_NilValue && !Rf_isVector(names) && !Rf_isList(names))
        throw std::invalid_argument(std::string("invalid type (") + Rf_type2char(TYPEOF(names)) +
                                    ") for 'names': must be vector or NULL");
    // NULL has length 0 and passes, leaving the list without names. A vector shorter than the list
    // passes too, and R fills the remaining names with NA.
    if (Rf_xlength(names) > l.size())
        throw std::invalid_argument("'names' attribute [" + std::to_string(Rf_xlength(names)) +
                                    "] must be the same length as the vector [" +
                                    std::to_string(l.size()) + "]");
    // l is a handle to the R object, not a copy of it, so the names land on the caller's list; the
    // callers here pass one they have just built.
    l.attr("names") = names;
    return l;
}

// Numbers start at 0, not at R's 1: prefix "g" on three elements gives g0, g1, g2.
Rcpp::List numbered(Rcpp::List l, const std::string& prefix) {
    Rcpp::CharacterVector names(l.size());
    for (R_xlen_t i = 0; i < l.size(); ++i) names[i] = prefix + std::to_string(i);
    l.attr("names") = names;
    return l;
}

// Expects the four elements of cell_list and must run through the cells in the same order: prefix
// "W" gives W00, W10, W01, W11, row digit first.
Rcpp::List cell_named(Rcpp::List l, const std::string& prefix) {
    Rcpp::CharacterVector names(4);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) names[r + 2 * c] = prefix + std::to_string(r) + std::to_string(c);
    l.attr("names") = names;
    return l;
}

}  // namespace

// Stacks the vectors end to end in list order; an empty list returns a vector of length 0.
arma::vec rbindfromvectorlist_(SEXP x) {
    const Rcpp::List l = as_list(x);
    arma::vec out;
    for (R_xlen_t i = 0; i < l.size(); ++i) out = rbind_(out, rtoaclone_(l[i]));
    return out;
}

arma::mat blockdiagfromlist_(SEXP x) {
    const Rcpp::List l = as_list(x);
    arma::mat out;
    // The first matrix is taken as it is, so blockdiag_ never gets the empty starting matrix; an
    // empty list returns that 0 x 0 matrix.
    for (R_xlen_t i = 0; i < l.size(); ++i)
        out = i == 0 ? rtoAclone_(l[i]) : blockdiag_(out, rtoAclone_(l[i]));
    return out;
}

arma::field<arma::vec> fieldfromvectorlist_(SEXP x) {
    return column_field<arma::vec>(x, rtoaclone_);
}
arma::field<arma::mat> fieldfrommatlist_(SEXP x) { return column_field<arma::mat>(x, rtoAclone_); }
arma::field<arma::mat> makematfieldfromlist_(SEXP x) { return fieldfrommatlist_(x); }

arma::field<arma::vec> field2by2fromvectorlist_(SEXP x) {
    return cell_field<arma::vec>(x, rtoaclone_, "field2by2fromvectorlist_()");
}
arma::field<arma::mat> field2by2frommatlist_(SEXP x) {
    return cell_field<arma::mat>(x, rtoAclone_, "field2by2frommatlist_()");
}
arma::field<double> field2by2fromdoublelist_(SEXP x) {
    return cell_field<double>(x, rtodouble_, "field2by2fromdoublelist_()");
}

Rcpp::List makelistfromvecfield_(arma::field<arma::vec> F) { return field_list(F, vec_to_r); }
Rcpp::List makelistfrommatfield_(arma::field<arma::mat> F) { return field_list(F, mat_to_r); }
Rcpp::List makelistfromivecfield_(arma::field<arma::Col<int>> F) {
    return field_list(F, ivec_to_r);
}
Rcpp::List makelistfromuvecfield_(arma::field<arma::Col<unsigned int>> F) {
    return field_list(F, positions_to_r);
}
Rcpp::List makelistfromvecfield_(arma::field<arma::vec> F, SEXP names) {
    return named(field_list(F, vec_to_r), names);
}
Rcpp::List makelistfrommatfield_(arma::field<arma::mat> F, SEXP names) {
    return named(field_list(F, mat_to_r), names);
}
Rcpp::List makelistfromivecfield_(arma::field<arma::Col<int>> F, SEXP names) {
    return named(field_list(F, ivec_to_r), names);
}
Rcpp::List makelistfromvecfieldwithnames_(arma::field<arma::vec> F, std::string prefix) {
    return numbered(field_list(F, vec_to_r), prefix);
}
Rcpp::List makelistfrommatfieldwithnames_(arma::field<arma::mat> F, std::string prefix) {
    return numbered(field_list(F, mat_to_r), prefix);
}
Rcpp::List listfromuvecrowfield_(arma::field<arma::Col<unsigned int>> F) {
    return field_list(F, uvec_to_r, true);
}

Rcpp::List listfrom22colvecfield_(arma::field<arma::vec> F) {
    return cell_list(F, vec_to_r, "listfrom22colvecfield_()");
}
Rcpp::List listfrom22matfield_(arma::field<arma::mat> F) {
    return cell_list(F, mat_to_r, "listfrom22matfield_()");
}
// Unlike makelistfromuvecfield_, this leaves the values as they are, with no shift to 1-based
// positions.
Rcpp::List listfrom22uvecfield_(arma::field<arma::Col<unsigned int>> F) {
    return cell_list(F, uvec_to_r, "listfrom22uvecfield_()");
}
// Calls cell_list directly rather than listfrom22colvecfield_, so that the error for a wrong shape
// names the function that was called.
Rcpp::List listfrom22colvecfieldwithnames_(arma::field<arma::vec> F, std::string prefix) {
    return cell_named(cell_list(F, vec_to_r, "listfrom22colvecfieldwithnames_()"), prefix);
}
Rcpp::List listfrom22matfieldwithnames_(arma::field<arma::mat> F, std::string prefix) {
    return cell_named(cell_list(F, mat_to_r, "listfrom22matfieldwithnames_()"), prefix);
}
Rcpp::List listfrom22uvecfieldwithnames_(arma::field<arma::Col<unsigned int>> F,
                                         std::string prefix) {
    return cell_named(cell_list(F, uvec_to_r, "listfrom22uvecfieldwithnames_()"), prefix);
}
