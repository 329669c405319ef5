// Log densities of a normal with mean m and VARIANCE v truncated to [a, b]
// (pdfnor1ab_), to (-inf, b] (pdfnor1na_) or to [a, +inf) (pdfnor1an_):
// pdfnor1_(x, m, v) - log(mass), the mass Phi(beta) - Phi(alpha) of the
// standardised bounds, with Phi(alpha) = 0 below only and Phi(beta) = 1
// above only. Where that difference rounds to 0 for distinct bounds (both
// in one far tail), the log of the mass is taken from R's log-scale tail
// probabilities instead, so far tails give finite values. x is not tested
// against the bounds; a = b gives +inf, a > b NaN. Column and matrix forms are element-wise; sizes are checked
// before any element is computed: x against the mean ("subtraction") and the
// variance ("element-wise division"), then each bound against the mean
// ("subtraction"), b before a.
#pragma once

#include <RcppArmadillo.h>

double pdfnor1ab_(double x, double m, double v, double a, double b);
arma::vec pdfnor1ab_(arma::vec x, arma::vec m, arma::vec v, arma::vec a, arma::vec b);
arma::mat pdfnor1ab_(arma::mat x, arma::mat m, arma::mat v, arma::mat a, arma::mat b);

double pdfnor1na_(double x, double m, double v, double b);
arma::vec pdfnor1na_(arma::vec x, arma::vec m, arma::vec v, arma::vec b);
arma::mat pdfnor1na_(arma::mat x, arma::mat m, arma::mat v, arma::mat b);

double pdfnor1an_(double x, double m, double v, double a);
arma::vec pdfnor1an_(arma::vec x, arma::vec m, arma::vec v, arma::vec a);
arma::mat pdfnor1an_(arma::mat x, arma::mat m, arma::mat v, arma::mat a);
