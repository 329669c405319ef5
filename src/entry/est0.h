// Estimation driver for a continuous response.
#pragma once

#include <RcppArmadillo.h>

// Fits the additive model y = V0 b + sum_j g_j(W_j) + e with Gaussian errors
// (model "gaussian"), Student-t errors of nu degrees of freedom ("t") or a
// Dirichlet-process mixture of normals (any other string), with n0 burn-in
// and m kept sweeps, and returns the eight-element list of class
// "kelvorantis". kappa, alphamean and alphasd are read by the
// Dirichlet-process model only, nu by "t" only. Runs inside its own
// exception frame.
SEXP kelvorantisest0(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                     SEXP lamstsd, SEXP cvec, SEXP s2mean, SEXP s2sd, SEXP model, SEXP nu,
                     double kappa, double alphamean, double alphasd, SEXP n0, SEXP m);
