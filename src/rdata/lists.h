// Lists of vectors and matrices between R and fields.
//
// Readers take an R list (any other object is replaced by as.list() of it)
// and convert element by element: vectors with rtoaclone_, matrices with
// rtoAclone_. The 2 x 2 readers fill a k x k field, k = length / 2, column by
// column from the first k * k elements (cells (0,0), (1,0), (0,1), (1,1) from
// a list of four); a list too short for that (six elements or more) throws
// std::invalid_argument.
//
// Writers give one element per cell of column 0 (rows of a row field), each
// an R matrix: doubles n x 1 for Col<double> and Col<unsigned int>, integers
// n x 1 for Col<int>, the matrix itself for Mat<double>. The 2 x 2 writers
// take exactly a 2 x 2 field (otherwise std::invalid_argument) and list its
// cells column by column. Names are attached as given, or built as the
// prefix followed by the position (prefix + i; prefix + row + column for
// cells); a names vector longer than the list throws std::invalid_argument
// with R's message.
#pragma once

#include <RcppArmadillo.h>
#include <string>

arma::vec rbindfromvectorlist_(SEXP x);
arma::mat blockdiagfromlist_(SEXP x);
arma::field<arma::vec> fieldfromvectorlist_(SEXP x);
arma::field<arma::mat> fieldfrommatlist_(SEXP x);
arma::field<arma::mat> makematfieldfromlist_(SEXP x);
arma::field<arma::vec> field2by2fromvectorlist_(SEXP x);
arma::field<arma::mat> field2by2frommatlist_(SEXP x);
// Each element coerced to double, its first value kept.
arma::field<double> field2by2fromdoublelist_(SEXP x);

Rcpp::List makelistfromvecfield_(arma::field<arma::vec> F);
Rcpp::List makelistfrommatfield_(arma::field<arma::mat> F);
Rcpp::List makelistfromivecfield_(arma::field<arma::Col<int>> F);
// 1 added to every value: 0-based positions become R's 1-based ones.
Rcpp::List makelistfromuvecfield_(arma::field<arma::Col<unsigned int>> F);
Rcpp::List makelistfromvecfield_(arma::field<arma::vec> F, SEXP names);
Rcpp::List makelistfrommatfield_(arma::field<arma::mat> F, SEXP names);
Rcpp::List makelistfromivecfield_(arma::field<arma::Col<int>> F, SEXP names);
Rcpp::List makelistfromvecfieldwithnames_(arma::field<arma::vec> F, std::string prefix);
Rcpp::List makelistfrommatfieldwithnames_(arma::field<arma::mat> F, std::string prefix);
// One element per column of row 0, values unchanged.
Rcpp::List listfromuvecrowfield_(arma::field<arma::Col<unsigned int>> F);

Rcpp::List listfrom22colvecfield_(arma::field<arma::vec> F);
Rcpp::List listfrom22matfield_(arma::field<arma::mat> F);
Rcpp::List listfrom22uvecfield_(arma::field<arma::Col<unsigned int>> F);
Rcpp::List listfrom22colvecfieldwithnames_(arma::field<arma::vec> F, std::string prefix);
Rcpp::List listfrom22matfieldwithnames_(arma::field<arma::mat> F, std::string prefix);
Rcpp::List listfrom22uvecfieldwithnames_(arma::field<arma::Col<unsigned int>> F,
                                         std::string prefix);
