// Conversions from R objects to strings, scalars, vectors and matrices.
// Every result owns a copy of the data; the R object is never modified.
#pragma once

#include <RcppArmadillo.h>
#include <string>

std::string rtostring_(SEXP x);
// Element 0 as double, truncated toward zero; NaN or out of the int range
// gives R's integer NA.
int rtoint_(SEXP x);
int rtointclone_(SEXP x);
double rtodouble_(SEXP x);

arma::vec rtoa_(SEXP x);
arma::vec rtoaclone_(SEXP x);
arma::rowvec rtorowa_(SEXP x);
arma::rowvec rtorowaclone_(SEXP x);
arma::Col<int> rtoai_(SEXP x);
arma::Col<int> rtoaiclone_(SEXP x);
// Integers with negative values (NA included) mapped to 0.
arma::Col<unsigned int> rtoauclone_(SEXP x);

arma::mat rtoA_(SEXP x);
arma::mat rtoAclone_(SEXP x);
arma::Mat<int> rtoAi_(SEXP x);
arma::Mat<int> rtoAiclone_(SEXP x);
