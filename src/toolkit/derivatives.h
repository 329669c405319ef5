// Forward-difference gradients, Hessians and a Jacobian of objectives given as
// function pointers, and the settings record vekcsa that the first family
// hands to its objective.
#pragma once

#include <RcppArmadillo.h>

// Settings and data slots for objectives written by callers; the derivative
// routines pass the record on and read none of it.
struct vekcsa {
    arma::vec vec1, vec2, vec3, vec4, vec5;
    arma::mat mat1, mat2, mat3, mat4, mat5;
    double sf = 0, trf = 0, it = 0, cs = 0, cs2 = 0, epsln = 0, sl = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    int ns = 0, mr = 0, co = 0, printi = 0;
    arma::vec vec6;
    arma::rowvec row1;
    arma::mat mat6, mat7;
    arma::vec vec7, vec8, vec9;
    double d4 = 0;
    arma::mat mat8;
    double d5 = 0;
};

// The settings of the list elements "sf", "trf", "it", "cs", "epsln", "sl"
// (doubles) and "ns", "mr", "co", "printi" (ints); cs2 is read from "cs" as
// well. Every data slot is empty and d1 to d5 are 0. A missing key, an element
// of length other than 1 or one that does not coerce throws the R interface's
// error.
vekcsa makevekcsaoptfromlist_(const Rcpp::List& opts);

namespace kv {
// Objectives. Each evaluation receives its own copies of the arguments taken
// by value.
using settingsobjective = double (*)(arma::vec x, vekcsa s);
// b: the free parameters; c: a full vector holding the base values of b at
// the positions idx; M: data.
using partitionedobjective = double (*)(arma::vec b, arma::vec c, arma::Col<unsigned int> idx,
                                        arma::mat M);
// One value per observation.
using vectorobjective = arma::vec (*)(arma::vec& y, arma::mat& X, arma::vec& theta);
}  // namespace kv

// Gradient steps 1e-8 max(|x_i|, 0.01), divided by the step actually taken
// (x_i + step) - x_i; 1 + n evaluations.
arma::vec gradp_(kv::settingsobjective f, const arma::vec& x, const vekcsa& s);
// The same into g, which must already hold exactly n entries (it is not
// resized).
void gradp_(arma::rowvec& g, kv::settingsobjective f, const arma::vec& x, const vekcsa& s);
// The m derivatives for the coordinates x(idx(i)); g must hold exactly m
// entries.
void gradp_(arma::rowvec& g, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
            const arma::Col<unsigned int>& idx);

// Hessian with steps h_i = 0.018227016243376828 max(|x_i|, 0.01) (the cube
// root of the cube root of the machine epsilon), used as computed:
// H(i, j) = (f(x + h_i e_i + h_j e_j) - f(x + h_i e_i) - f(x + h_j e_j) + f(x)) / (h_i h_j),
// exactly symmetric. Only the leading n x n block of H is written, so H must
// be at least that large. 1 + n + n(n+1)/2 evaluations.
void hessp_(arma::mat& H, kv::settingsobjective f, const arma::vec& x, const vekcsa& s);
// The m x m Hessian over the coordinates x(idx(i)).
void hessp_(arma::mat& H, kv::settingsobjective f, const arma::vec& x, const vekcsa& s,
            const arma::Col<unsigned int>& idx);

// Gradient in b with steps 1e-8 |b_i| (1e-8 where that is 0), made exact;
// every evaluation receives c with b written at the positions idx.
arma::rowvec gradpp_(kv::partitionedobjective f, const arma::vec& b, const arma::vec& c,
                     const arma::Col<unsigned int>& idx, const arma::mat& M);
// Hessian in b as hessp_, its steps made exact, c as in gradpp_.
arma::mat hesspp_(kv::partitionedobjective f, const arma::vec& b, const arma::vec& c,
                  const arma::Col<unsigned int>& idx, const arma::mat& M);

// n x k Jacobian, row j the derivatives of output j: steps 1e-8 theta_i where
// |theta_i| >= 0.01, else 1e-10 with the sign of theta_i (+ for a zero), made
// exact; 1 + k evaluations. y and X reach every evaluation unchanged.
arma::mat jacobp_(kv::vectorobjective f, arma::vec& y, arma::mat& X, arma::vec& theta);
