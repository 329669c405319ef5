// Checks of argument values made before a routine or a sampler draws
// anything. A message names its subject `what` as the caller puts it: the
// argument ("y (argument 1)", from argname), after the sampler's name for an
// exported sampler ("gaussreg_(): y (argument 1)"), then the offending
// element and its value as R prints it.
#pragma once

#include <RcppArmadillo.h>

#include <string>

namespace kv {

// "name (argument pos)".
std::string argname(const char* name, int pos);
// "who(): name (argument pos)"; without who (nullptr, a registered routine)
// "name (argument pos)".
std::string argname(const char* who, const char* name, int pos);

// A double as R prints it in messages: NA, NaN, Inf, -Inf or the number.
std::string showvalue(double v);
// A matrix's shape in messages: "r x c".
std::string shape(arma::uword r, arma::uword c);

// Every element finite (no NA, NaN or +-Inf): "element i" of a vector,
// "row i, column j" of a matrix, "entry e, ..." of a field (1-based).
void checkfinite(const std::string& what, const arma::vec& x);
void checkfinite(const std::string& what, const arma::mat& x);
void checkfinite(const std::string& what, const arma::field<arma::vec>& x);
void checkfinite(const std::string& what, const arma::field<arma::mat>& x);

// Finite and > 0: a prior mean, standard deviation, scale or precision that
// is not gives an improper or undefined prior.
void checkpositive(const std::string& what, double v);
void checkpositive(const std::string& what, const arma::vec& v);

// A prior given by its mean and standard deviation, the arguments pos and
// pos + 1 named mean and sd, of the exported sampler who (nullptr for a
// registered routine, whose messages carry no function name).
struct meansd {
    const char* who;
    const char* mean;
    const char* sd;
    int pos;
    std::string meanarg() const;
    std::string sdarg() const;
    std::string both() const;  // "mean (argument pos) and sd (argument pos + 1)"
};

// The gamma priors of a vector of precisions, element by element: means and
// sds finite and > 0, and the shapes mean^2 / sd^2 and rates mean / sd^2
// finite and > 0 (they underflow or overflow for extreme ratios of the two).
void checkgammaprior(const meansd& a, const arma::vec& mean, const arma::vec& sd);

// The inverse-gamma prior of a variance: mean and sd finite and > 0, and its
// parameters nu = 2 (mean^2 / sd^2 + 2) and delta = 2 mean (mean^2 / sd^2 + 1)
// finite.
void checkvarprior(const meansd& a, double mean, double sd);

// The gamma prior of a Dirichlet-process concentration alpha: mean and sd
// finite and > 0, shape and rate finite and > 0, and a shape of at least
// 0.1. With a smaller shape the concentration's draws underflow to 0, where
// the chain stays.
void checkalphaprior(const meansd& a, double mean, double sd);

// A binary response: 0 and 1 only (no missing values).
void checkbinary(const std::string& what, const arma::vec& y);

// The rows of a matrix argument: nrow must equal n, the observations of the
// response ("must have n rows, as y has; it has r").
void checkrows(const std::string& what, arma::uword rows, arma::uword n);

// A design with rows: "what has no rows: there are no data to fit".
void checkhasrows(const std::string& what, arma::uword rows);

// The sum of squares of y finite: beyond about 1e154 in magnitude the
// squares overflow, and with them every cross-product and residual sum of
// squares of the run ("rescale it").
void checksquares(const std::string& what, const arma::vec& y);

// A prior covariance V (named by what): k x k, one row and column per
// `per` ("must be k x k (one row and column per per)"), and positive
// definite as the symmetric inverse reads it (its lower triangle), so that
// its inverse, the prior precision, exists.
void checkcovariance(const std::string& what, const arma::mat& V, arma::uword k,
                     const std::string& per);

// The rank of X counted on its columns scaled to unit length (a zero column
// stays zero): the singular values above tol = sqrt(p eps) times the
// largest, p the columns; writes tol. Beyond that tolerance the cross-product
// X'X, whose condition is the square of X's, cannot be factored reliably,
// whatever the units of the columns.
arma::uword scaledrank(const arma::mat& X, double& tol);

// The lambda* prior means, standard deviations and scales c of an additive
// model, arguments pos to pos + 2 of who (nullptr for a registered routine),
// need one element per prior block, J = 1 + the number of smooth covariates.
void checkblocklengths(const char* who, const arma::vec& lamstmean, const arma::vec& lamstsd,
                       const arma::vec& cvec, arma::uword J, int pos);

// The prior probabilities of a grid: finite, >= 0 and of positive sum, one
// per grid value (grid values in all).
void checkprobabilities(const std::string& what, const arma::vec& p, arma::uword values);

}  // namespace kv
