// Normal log densities, element-wise: pdfn1_ standard, pdfnor1_ by mean and
// VARIANCE, pdfnor11_ by mean and PRECISION. A single value stands for every
// element; a column paired with a matrix stands for every column of it.
// Sizes are checked before any element is computed: x against the mean
// ("subtraction"), then the difference against the standard deviations
// ("element-wise division"; "element-wise multiplication" in pdfnor11_).
#pragma once

#include <RcppArmadillo.h>

double pdfn1_(double x);
arma::vec pdfn1_(arma::vec x);
arma::rowvec pdfn1_(arma::rowvec x);
arma::mat pdfn1_(arma::mat x);

double pdfnor1_(double x, double m, double v);
arma::vec pdfnor1_(const arma::vec& x, const arma::vec& m, const arma::vec& v);
arma::vec pdfnor1_(const arma::vec& x, const arma::vec& m, double v);
arma::vec pdfnor1_(double x, arma::vec m, arma::vec v);
arma::mat pdfnor1_(arma::mat x, arma::mat m, arma::mat v);
arma::mat pdfnor1_(arma::mat x, arma::mat m, double v);
arma::mat pdfnor1_(arma::vec x, arma::mat m, double v);
arma::mat pdfnor1_(arma::vec x, arma::mat m, arma::mat v);
arma::mat pdfnor1_(arma::mat x, arma::vec m, double v);

arma::vec pdfnor11_(const arma::vec& x, const arma::vec& m, double h);
