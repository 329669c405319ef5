// General result record of the basis builders and the single-equation
// samplers, and the unused class sphere.
#pragma once

#include <RcppArmadillo.h>
#include <limits>

struct vekreg {
    // 19 matrices
    arma::mat beta, mat1, s2, s2t, psi, tau2, nu, nuprob, alpha, lam, Borig,
        B1inv, B1, B1cov, B0invbar, mat15, A0_, A0inv_, B;

    // 38 doubles. They start as quiet NaN so that a member its producer did
    // not write never reads as an indeterminate value.
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();
    double loglik = unset, priorbeta = unset, dbl2 = unset, priors2 = unset,
           prioralph = unset, pdfb = unset, dbl6 = unset, pdfs2 = unset,
           priortau2 = unset, pdftau2 = unset, dbl10 = unset, dbl11 = unset,
           logmarg = unset, nse = unset, dbl14 = unset, dbl15 = unset,
           priorlamst1 = unset, priorlamst2 = unset, dbl18 = unset,
           pdflamst = unset, priorlamst = unset, dbl21 = unset, pdfpsi = unset,
           nu1 = unset, d1 = unset, s2bar = unset, s2sd = unset, nu0 = unset,
           d0 = unset, s2draw = unset, pdfbstar = unset, pdfs2star = unset,
           lambar1 = unset, lambar2 = unset, priorpsi = unset, dbl35 = unset,
           priors2t = unset, pdfs2t = unset;

    // 8 column vectors
    arma::vec b1, betadraw, beta0r_, lamstnu0, lamstd0, lambar, grad, betamode;

    // 7 fields of matrices, 2 fields of column vectors
    arma::field<arma::mat> Bf, A0f, A0invf, L0pf_, fmat4, fmat5, fmat6;
    arma::field<arma::vec> beta0f, Kf;

    // one int column vector, 3 matrices
    arma::Col<int> bsizes;
    arma::mat mat19, mat20, mat21;

    vekreg() = default;
    ~vekreg() = default;
    vekreg(const vekreg&) = delete;
    vekreg& operator=(const vekreg&) = delete;
    vekreg(vekreg&& other) noexcept;
    // Member-wise move in declaration order; every matrix, vector and field
    // of the source is left empty, the doubles are copied.
    vekreg& operator=(vekreg&& other) noexcept;
};

class sphere {
public:
    double d1 = 0, d2 = 0, d3 = 0;
    double r = 0;
    double volume() const;
};
