// Estimation driver for a binary response.
#pragma once

#include <RcppArmadillo.h>

// Fits the additive model P(y = 1) = F(V0 b + sum_j g_j(W_j)) with the
// probit link (model "gaussian") or the t link of nu degrees of freedom
// (any other string), with n0 burn-in and m kept sweeps, and returns the
// eight-element list of class "kelvorantis" without error-variance entries.
// nu is read by the t link only. Runs inside its own exception frame.
SEXP kelvorantisprobest0(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                         SEXP lamstsd, SEXP cvec, SEXP model, SEXP nu, SEXP n0, SEXP m);
