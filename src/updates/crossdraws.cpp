#include "updates/crossdraws.h"

#include "distributions/distributions.h"
#include "updates/betadraws.h"

arma::vec betadrawcross(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                        const arma::vec& B0invb0, const arma::mat& B0inv,
                        const arma::vec& betastar, int flag, double& lnord) {
    arma::vec b1;
    arma::mat B1;
    const arma::mat B1inv = betaregupdate1_(Xy, n, XX, k, s2, B0invb0, B0inv, b1, B1);
    arma::vec draw = rndmvn1_(b1, B1inv);
    lnord = flag == 1 ? pdfmvn1_(betastar, b1, B1inv) : 0.0;
    return draw;
}

void weightedcross(const arma::mat& X, const arma::vec& y, const arma::vec& w, arma::mat& W,
                   arma::mat& XX, arma::vec& Xy) {
    const arma::uword k = X.n_cols;
    for (arma::uword j = 0; j < k; ++j) W.col(j) = X.col(j) % w;
    W.col(k) = y % w;
    const arma::mat C = W.t() * W;  // one symmetric rank-n update
    XX = C.submat(0, 0, k - 1, k - 1);
    Xy = C.submat(0, k, k - 1, k);
}
