// Spline bases with the O-U prior for a covariate whose knots reach a
// boundary point c at one end of the data, and linear extrapolation of a
// fitted spline beyond its end knots.
#pragma once

#include <RcppArmadillo.h>

#include "basis/ouprior.h"

// Data x below c: knots on quantiles of x followed by c (l != 0: e - 1
// levels), or the two-resolution grid downward from c (l == 0: coarse
// segment of e nominal points and minimum count g, fine segment of f points
// and minimum count h over gap = c - q, q the level-d quantile of x; gap = 0
// when q is the largest datum). The full basis at z without its last point
// goes to Bext; the O-U process starts at the first two ordinates with means
// pm(0), pm(1) and the covariance of the unit-information prior
// (Bext'Bext / length(x))^-1 there, and runs towards c.
vekmakebasisdatOU_ makebasisdatleftOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                       int f, int g, int h, int l, arma::vec pm);
// The mirror image for data above c: c is the first knot, gap = q - c, z's
// first point is dropped and the backward O-U process starts at the last two
// ordinates.
vekmakebasisdatOU_ makebasisdatrightOU_(arma::vec x, arma::vec z, double c, double d, int e,
                                        int f, int g, int h, int l, arma::vec pm);

// Linear extrapolation of the spline with ordinates beta to x beyond the
// first knot (flag == 1) or the last one: the fitted value Bd beta at the
// smallest (largest) point of xd plus (x - end knot) times the slope S beta*
// at that knot, beta* being beta with its first ordinate set to minus the sum
// of ordinates 1..K-1.
double predictbeyondfirstorlastknot_(double x, arma::vec xd, arma::mat Bd, arma::vec beta,
                                     arma::vec knots, arma::mat S, int K, int flag);
