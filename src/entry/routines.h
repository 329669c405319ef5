// The .Call routines that R reaches through the registration table.
#pragma once

#include <RcppArmadillo.h>

// Continuous responses: the 17 arguments of kelvorantisest0, arguments 13 to
// 15 converted to double (15 first) inside the routine's random-number scope.
extern "C" SEXP _kelvorantis_kelvorantisest0(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5,
                                             SEXP a6, SEXP a7, SEXP a8, SEXP a9, SEXP a10,
                                             SEXP a11, SEXP a12, SEXP a13, SEXP a14, SEXP a15,
                                             SEXP a16, SEXP a17);

// Binary responses: the 12 arguments of kelvorantisprobest0, as R passed them.
extern "C" SEXP _kelvorantis_kelvorantisprobest0(SEXP a1, SEXP a2, SEXP a3, SEXP a4, SEXP a5,
                                                 SEXP a6, SEXP a7, SEXP a8, SEXP a9, SEXP a10,
                                                 SEXP a11, SEXP a12);
