/*
 * Transfers a result record between owners member by member, and computes the volume of a sphere.
 * Move construction runs through move assignment, so the lists in the assignment operator are the
 * one place that decides what survives a move.
 */
#include "toolkit/vekreg.h"

namespace {

// Armadillo copies (rather than steals) small matrices on move, so the
// source is reset explicitly; the destination releases what it held first.
template <typename T>
void take(T& dst, T& src) {
    dst.reset();
    dst = std::move(src);
    src.reset();
}


}  // namespace

// The members first take their defaults, empty matrices and NaN doubles, and are then assigned
// over.
vekreg::vekreg(vekreg&& other) noexcept { *this = std::move(other); }

vekreg& vekreg::operator=(vekreg&& o) noexcept {
    // Without this test a self-move would reset each member before reading it, and the record
    // would lose its contents.
    if (this == &o) return *this;
    // The first element fixes the pair type and the bare braces convert to it, so one list can
    // hold members of a single type only.
    for (auto [d, s] : {std::pair{&beta, &o.beta}, {&mat1, &o.mat1}, {&s2, &o.s2},
                        {&s2t, &o.s2t}, {&psi, &o.psi}, {&tau2, &o.tau2}, {&nu, &o.nu},
                        {&nuprob, &o.nuprob}, {&alpha, &o.alpha}, {&lam, &o.lam},
                        {&Borig, &o.Borig}, {&B1inv, &o.B1inv}, {&B1, &o.B1},
                        {&B1cov, &o.B1cov}, {&B0invbar, &o.B0invbar}, {&mat15, &o.mat15},
                        {&A0_, &o.A0_}, {&A0inv_, &o.A0inv_}, {&B, &o.B}})
        take(*d, *s);

    // A double missing here would stay NaN in a constructed record and keep its old value in an
    // assigned one.
    loglik = o.loglik; priorbeta = o.priorbeta; dbl2 = o.dbl2; priors2 = o.priors2;
    prioralph = o.prioralph; pdfb = o.pdfb; dbl6 = o.dbl6; pdfs2 = o.pdfs2;
    priortau2 = o.priortau2; pdftau2 = o.pdftau2; dbl10 = o.dbl10; dbl11 = o.dbl11;
    logmarg = o.logmarg; nse = o.nse; dbl14 = o.dbl14; dbl15 = o.dbl15;
    priorlamst1 = o.priorlamst1; priorlamst2 = o.priorlamst2; dbl18 = o.dbl18;
    pdflamst = o.pdflamst; priorlamst = o.priorlamst; dbl21 = o.dbl21; pdfpsi = o.pdfpsi;
    nu1 = o.nu1; d1 = o.d1; s2bar = o.s2bar; s2sd = o.s2sd; nu0 = o.nu0; d0 = o.d0;
    s2draw = o.s2draw; pdfbstar = o.pdfbstar; pdfs2star = o.pdfs2star;
    lambar1 = o.lambar1; lambar2 = o.lambar2; priorpsi = o.priorpsi; dbl35 = o.dbl35;
    priors2t = o.priors2t; pdfs2t = o.pdfs2t;

    for (auto [d, s] : {std::pair{&b1, &o.b1}, {&betadraw, &o.betadraw},
                        {&beta0r_, &o.beta0r_}, {&lamstnu0, &o.lamstnu0},
                        {&lamstd0, &o.lamstd0}, {&lambar, &o.lambar}, {&grad, &o.grad},
                        {&betamode, &o.betamode}})
        take(*d, *s);
    for (auto [d, s] : {std::pair{&Bf, &o.Bf}, {&A0f, &o.A0f}, {&A0invf, &o.A0invf},
                        {&L0pf_, &o.L0pf_}, {&fmat4, &o.fmat4}, {&fmat5, &o.fmat5},
                        {&fmat6, &o.fmat6}})
        take(*d, *s);
    take(beta0f, o.beta0f);
    take(Kf, o.Kf);
    take(bsizes, o.bsizes);
    take(mat19, o.mat19);
    take(mat20, o.mat20);
    take(mat21, o.mat21);
    return *this;
}

// The constant is 4 pi, so r = 1 gives about 4.18879; d1, d2 and d3 play no part.
double sphere::volume() const { return std::pow(r, 3) * 12.566370614359172 / 3; }
