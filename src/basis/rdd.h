// Designs and priors of regression-discontinuity models: a spline of the
// running variable on one knot grid from the smallest left value through the
// threshold c to the largest right value.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// Blocks: the running variable (zL then zR) with all ordinates and the full
// O-U prior, means pmean(0), pmean(1); X as a linear block (means pmean(2) on);
// then each column j of W as makebasisdatOU_ builds a smooth column (knot
// type knottype(j + 1), knots in Kf(j + 1)). nknots0: requested knots of the
// left grid and of the right grid beyond c. Cross-products are divided by
// the number of rows of W.
vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat X, arma::mat W,
                            arma::Col<int> nknots0, arma::Col<int> nknots,
                            arma::Col<int> knottype, arma::vec pmean);
// Without X: W's columns follow the running variable, means from pmean(2) on.
vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat W,
                            arma::Col<int> nknots0, arma::Col<int> nknots,
                            arma::Col<int> knottype, arma::vec pmean);
// Without W: X's prior mean is the whole of pmean, whose first two entries
// also serve the running variable.
vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::mat X,
                            arma::Col<int> nknots0, arma::vec pmean);
// The running variable alone.
vekreg makebasisdatOUrddna_(arma::vec zL, arma::vec zR, double c, arma::Col<int> nknots0,
                            arma::vec pmean);

// Four cells (0,0), (1,0), (0,1), (1,1) (row 0 left of c, row 1 right of it),
// stacked in that order: a block of four coefficients on the rows of Xc(0,0),
// Wc(1,0), Wc(0,1), Xc(1,1) and the reduced spline of the running variable
// Zc, both with the unit-information prior cross-product / n; the spline's
// mean comes from its O-U matrix with pmean(4), pmean(5). mat19 and mat20 are
// the designs with the first block from Xc or Wc in cells (0,0) and (1,1),
// fmat4 and fmat5 their rows cell by cell, mat21 the spline design. Each
// cell's designs must have as many rows as its running variable
// (std::invalid_argument naming the cell otherwise).
vekreg makebasisdatgpriorrddcna_(arma::field<arma::mat> Xc, arma::field<arma::mat> Wc,
                                 arma::field<arma::vec> Zc, double c, arma::Col<int> nknots0,
                                 arma::vec pmean);
