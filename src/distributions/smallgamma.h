// Gamma variates of shape a in (0, 1], scale 1, by the ratio of uniforms on
// the log scale: W = a log X has a density proportional to exp(w - e^(w/a)),
// and each attempt takes two uniforms. For a < 0.01 the values returned are
// the logarithms log X = W/a, not the draws. A shape outside (0, 1] or NaN
// gives NaN entries and draws nothing. Matrices are drawn column by column.
#pragma once

#include <RcppArmadillo.h>

arma::vec rndgale1_(int n, double a);
arma::mat rndgale1_(int r, int c, double a);
// rndg_(r, c, a) for a > 1, else rndgale1_(r, c, a).
arma::mat rndgnew_(int r, int c, double a);
