#include "entry/args.h"
#include "basis/basis.h"
#include "rdata/rdata.h"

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

}  // namespace

arma::vec additiveargs_(SEXP y, SEXP V0, SEXP W, SEXP nknots, SEXP pmean, SEXP lamstmean,
                        SEXP lamstsd, SEXP cvec, arma::mat& V0m, arma::mat& Wm,
                        arma::Col<int>& knots, arma::vec& pmeanv, arma::vec& lamstmeanv,
                        arma::vec& lamstsdv, arma::vec& cvecv) {
    arma::vec yv = rtoaclone_(y);
    V0m = rtoAclone_(V0);
    Wm = rtoAclone_(W);
    knots = rtoAi_(nknots);
    pmeanv = rtoa_(pmean);
    lamstmeanv = rtoa_(lamstmean);
    lamstsdv = rtoa_(lamstsd);
    cvecv = rtoaclone_(cvec);
    return yv;
}

void checksweeps_(int n0, int m, int n0pos, int mpos) {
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

void checkblocklengths_(const arma::vec& lamstmean, const arma::vec& lamstsd,
                        const arma::vec& cvec, arma::uword J) {
    checklength(lamstmean, "lamstmean", 6, J);
    checklength(lamstsd, "lamstsd", 7, J);
    checklength(cvec, "cvec", 8, J);
}

void checkknots_(const arma::Col<int>& knots, arma::uword q) {
    const int most = 1000000;
    for (arma::uword j = 0; j < q && j < knots.n_elem; ++j)
        if (knots(j) > most)
            throw std::invalid_argument(argname("nknots", 4) + " asks for " +
                                        std::to_string(knots(j)) + " knots for covariate " +
                                        std::to_string(j + 1) + "; at most " +
                                        std::to_string(most) + " are allowed");
}

vekreg additivebasis_(const arma::mat& V0, const arma::mat& W, const arma::Col<int>& knots,
                      const arma::vec& pmean) {
    const arma::Col<int> knottype(W.n_cols, arma::fill::zeros);
    return makebasisdatOU_(V0, W, knots, knottype, pmean);
}
