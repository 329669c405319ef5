#include "entry/args.h"
#include "basis/basis.h"
#include "rdata/rdata.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string argname(const char* name, int pos) {
    return std::string(name) + " (argument " + std::to_string(pos) + ")";
}

void checklength(const arma::vec& v, const char* name, int pos, arma::uword J) {
    if (v.n_elem != J)
        throw std::invalid_argument(argname(name, pos) + " must have one element per prior block, " +
                                    std::to_string(J) + " (1 + ncol(W)), not " +
                                    std::to_string(v.n_elem));
}

// A double as R prints it in messages: NA, NaN, Inf, -Inf or the number.
std::string showvalue(double v) {
    if (std::isnan(v)) return R_IsNA(v) ? "NA" : "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

additivedata additiveargs(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                           SEXP lamstsd, SEXP cvec) {
    additivedata d;
    d.y = rtoaclone_(y);
    d.V0 = rtoAclone_(V0);
    d.W = rtoAclone_(W);
    d.knots = rtoAi_(nknots);
    d.pmean = rtoa_(pmean);
    d.lamstmean = rtoa_(lamstmean);
    d.lamstsd = rtoa_(lamstsd);
    d.c = rtoaclone_(cvec);
    return d;
}

void checkfitsweeps(int n0, int m, int n0pos, int mpos) {
    const std::string range = " must be a finite number within the integer range";
    if (n0 == NA_INTEGER) throw std::invalid_argument(argname("n0", n0pos) + range);
    if (m == NA_INTEGER) throw std::invalid_argument(argname("m", mpos) + range);
    if (n0 < 0)
        throw std::invalid_argument(argname("n0", n0pos) + " must not be negative, not " +
                                    std::to_string(n0));
    if (m <= 20)
        throw std::invalid_argument(argname("m", mpos) +
                                    " must exceed 20, the lag window of the numerical standard "
                                    "error, not " + std::to_string(m));
}

void checkblocklengths(const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, arma::uword J) {
    checklength(lamstmean, "lamstmean", 6, J);
    checklength(lamstsd, "lamstsd", 7, J);
    checklength(cvec, "cvec", 8, J);
}

void checkknots(const arma::Col<int>& knots, arma::uword q) {
    const int most = 1000000;
    for (arma::uword j = 0; j < q && j < knots.n_elem; ++j)
        if (knots(j) > most)
            throw std::invalid_argument(argname("nknots", 4) + " asks for " +
                                        std::to_string(knots(j)) + " knots for covariate " +
                                        std::to_string(j + 1) + "; at most " +
                                        std::to_string(most) + " are allowed");
}

void checkpositive(double v, const char* name, int pos) {
    if (!(std::isfinite(v) && v > 0.0))
        throw std::invalid_argument(argname(name, pos) + " must be finite and > 0, not " +
                                    showvalue(v));
}

void checkpositive(const arma::vec& v, const char* name, int pos) {
    for (arma::uword i = 0; i < v.n_elem; ++i)
        if (!(std::isfinite(v(i)) && v(i) > 0.0))
            throw std::invalid_argument(argname(name, pos) + " must be finite and > 0; element " +
                                        std::to_string(i + 1) + " is " + showvalue(v(i)));
}

void checktdf(double nu, int pos) {
    if (!(nu > 2.0))
        throw std::invalid_argument(argname("nu", pos) +
                                    " must exceed 2 for the t model: the error variance "
                                    "tau2 nu / (nu - 2) exists only then; not " +
                                    showvalue(nu));
}

void checkbinary(const arma::vec& y) {
    for (arma::uword i = 0; i < y.n_elem; ++i) {
        const double v = y(i);
        if (v == 0.0 || v == 1.0) continue;
        std::ostringstream value;
        if (std::isnan(v))
            value << (R_IsNA(v) ? "NA" : "NaN");
        else
            value << v;
        throw std::invalid_argument(argname("y", 1) + " must hold 0 or 1 only; element " +
                                    std::to_string(i + 1) + " is " + value.str());
    }
}

vekreg additivebasis(const additivedata& d, int n0, int m, int n0pos, int mpos) {
    checkfitsweeps(n0, m, n0pos, mpos);
    checkblocklengths(d.lamstmean, d.lamstsd, d.c, d.W.n_cols + 1);
    checkpositive(d.lamstmean, "lamstmean", 6);
    checkpositive(d.lamstsd, "lamstsd", 7);
    checkpositive(d.c, "cvec", 8);
    checkknots(d.knots, d.W.n_cols);
    const arma::Col<int> knottype(d.W.n_cols, arma::fill::zeros);
    return makebasisdatOU_(d.V0, d.W, d.knots, knottype, d.pmean);
}
