// Student-t variates z / sqrt(w/nu) from a standard normal z and a
// chi-square w on nu degrees of freedom, the normal drawn first (in the
// column form all n normals before all n chi-squares). The located forms
// take nu, the location mu and the SQUARED scale s2. A NaN, infinite or
// negative nu, nu = 0 or s2 < 0 gives NaN.
#pragma once

#include <RcppArmadillo.h>

double rndt_(double nu, double mu, double s2);
// The same draws and value as rndt_(nu, mu, s2).
double rta(double nu, double mu, double s2);
// A standard t on 4 degrees of freedom.
double rndt_();
arma::vec rndt_(int n, double nu);
