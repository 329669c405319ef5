// The sweep counter of a sampler: the check of its run lengths and the line
// that opens a progress block. Sweep i runs from -n0 (the first burn-in
// sweep) to m - 1; sweep i is the (n0 + i + 1)-th of the run.
#pragma once

#include <RcppArmadillo.h>

#include <string>

namespace kv {

// Throws std::invalid_argument naming `who` unless n0 >= 0 and m >= 1.
void checksweeps(const char* who, int n0, int m);

// checksweeps for a sampler that reports the numerical standard error of its
// log marginal likelihood: its window of 20 lags needs m > 20 kept sweeps.
void checknsesweeps(const char* who, int n0, int m);

// Refuses, before anything is allocated, a run of m kept sweeps on n
// observations that needs bytes of memory at its peak beside what it holds
// already, the largest matrix of draws holding rows x m doubles: that must
// stay within the matrix library's element count, and bytes within the
// machine's physical memory and within what the process's address-space and
// data limits leave beside its present use (sweeps.cpp says what is read on
// which system). `what` names the run length in the message, which gives the
// figures, with the digits that tell them apart, and the bound exceeded.
void checkdrawmemory(const std::string& what, int m, double n, double bytes, double rows);

// Throws std::invalid_argument naming `who` unless n > k: a starting
// variance divides a least-squares residual sum of squares by n - k.
void checkobservations(const char* who, int n, int k);

// The smallest degrees of freedom of a t draw or a t scale mixture. A t(nu)
// variate passes the largest double with probability 2 F_nu(-1.8e308):
// 1.7e-62 at 0.2, 1.2e-31 at 0.1, 3.5e-16 at 0.05, 6.5e-7 at 0.02,
// 5.5e-6 at 0.017 and 1.9e-4 at 0.012. The t link's latent data are such
// draws: the parametric t-link probit's fits of 60 observations (36000
// latent draws) failed from nu = 0.017 (5 of 30 seeds; all at 0.012), its
// precision no longer positive definite. The samplers of t errors, whose
// weights are drawn given the residuals, failed only far below (the
// additive t sampler from 1e-17, the additive t link from 1e-16, the
// log-scale Metropolis-Hastings sampler's logmarg from 1e-5; the
// Dirichlet-process scale mixture not down to 1e-30); gamma(nu / 2, nu / 2)
// draws underflow to 0 only below 0.05 (6e-4 a draw at 0.02, none in 1e7
// at 0.05). The bound keeps the overflow out of reach of any run length.
constexpr double mindf = 0.2;
// Why the degrees of freedom stop at mindf, as the refusals say it.
extern const char* const toverflow;

// Throws std::invalid_argument naming `who` unless the degrees of freedom
// nu of t errors, a t link or a scale mixture's base measure are finite and
// > 0 (the chi-square(nu + 1) weights and the t densities need both), and
// at least mindf.
void checkdfpositive(const char* who, double nu);

// Throws std::invalid_argument unless nu (named by what) is at least mindf;
// `draws` says which draws underflow below it.
void checkdfabovemin(const std::string& what, double nu, const char* draws);

// checkpositive and checkdfabovemin for every value of a grid of degrees of
// freedom (named by what), whose values the t weights are drawn with.
void checkdfgrid(const std::string& what, const arma::vec& nugrid);

// Prints the line "this is g" followed by the 1-based sweep count, which
// opens the sampler's progress block, when sweep i of a run with n0 burn-in
// sweeps closes a block of `every` sweeps, and returns whether it did. An
// interval of 0 or less never closes a block.
bool printifblockcloses(int n0, int i, int every);

}  // namespace kv
