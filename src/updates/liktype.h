// Log-likelihoods of regressions whose observations each belong to one of
// three types (0, 1, 2), grouped into the four cells (0,0), (1,0), (0,1) and
// (1,1) of 2 x 2 fields: cell (0,0) holds types 0 and 1, (1,0) type 1 only,
// (0,1) type 2 only and (1,1) types 0 and 2. Only those four positions are
// read, so larger fields are accepted.
//
// y(c) are the responses of cell c. X is the type-0 design (read in cells
// (0,0) and (1,1)); W is the type-1 design (cells (0,0), (1,0)) and V the
// type-2 design (cells (0,1), (1,1)), except in liktype_ and liktyperddr_,
// where W is the design of both types 1 and 2. Coefficients and variances
// sit at cell positions of b and s2:
//
//   member         type 0 in (0,0)   type 0 in (1,1)   type 1        type 2
//   liktype_       b(0,0), s2(0,0)   b(1,1), s2(1,1)   b(1,0), s2(1,0)  b(0,1), s2(0,1)
//   liktyperdd_    b(0,0), s2(0,0)   b(0,0), s2(0,0)   b(1,0), s2(1,0)  b(0,1), s2(0,1)
//   liktyperddh_   b(0,0), s2(0,0)   b(0,0), s2(1,1)   b(1,0), s2(1,0)  b(0,1), s2(0,1)
//   liktyperddr_   beta, s2(0,0)     beta, s2(0,0)     beta, s2(1,0)    beta, s2(0,1)
//
// and the Student-t members likttyperdd_ and likttyperddh_ read as
// liktyperdd_ and liktyperddh_, with squared scales s2 and nu degrees of
// freedom. p holds the type weights p_0, p_1, p_2, used as given.
//
// With l_t,i the log density of observation i under type t, every member
// but liktype_ sums the log of the type mixture, log(p_a exp(l_a,i) +
// p_b exp(l_b,i)) in the two-type cells and log p_t + l_t,i in the others,
// evaluated with the larger log density taken out first, so that
// observations far in the tails keep finite terms. liktype_ sums the
// weighted log densities p_a l_a,i + p_b l_b,i (p_t l_t,i in single-type
// cells). Cells are summed in the order (0,0), (1,0), (0,1), (1,1); an empty
// cell adds 0.
#pragma once

#include <RcppArmadillo.h>

double liktype_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                const arma::field<arma::mat>& W, const arma::field<arma::vec>& b,
                const arma::field<double>& s2, const arma::vec& p);
double liktyperdd_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                   const arma::field<arma::mat>& W, const arma::field<arma::mat>& V,
                   const arma::field<arma::vec>& b, const arma::field<double>& s2,
                   const arma::vec& p);
double liktyperddh_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                    const arma::field<arma::mat>& W, const arma::field<arma::mat>& V,
                    const arma::field<arma::vec>& b, const arma::field<double>& s2,
                    const arma::vec& p);
double liktyperddr_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                    const arma::field<arma::mat>& W, const arma::vec& beta,
                    const arma::field<double>& s2, const arma::vec& p);
double likttyperdd_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                    const arma::field<arma::mat>& W, const arma::field<arma::mat>& V,
                    const arma::field<arma::vec>& b, const arma::field<double>& s2,
                    const arma::vec& p, double nu);
double likttyperddh_(const arma::field<arma::vec>& y, const arma::field<arma::mat>& X,
                     const arma::field<arma::mat>& W, const arma::field<arma::mat>& V,
                     const arma::field<arma::vec>& b, const arma::field<double>& s2,
                     const arma::vec& p, double nu);
