/*
 * Assembles the list a fit returns to R. The drivers build the data and scalar parts with datlist
 * and scalarlist and pass them to fitlist, which turns each draws matrix into an R matrix and a
 * summary table, computes the function estimates from the first of them and tabulates the prior
 * means and standard deviations. kelvorantislist then names the parts and sets the class.
 */
#include "entry/results.h"
#include "distributions/distributions.h"
#include "rdata/rdata.h"
#include "toolkit/toolkit.h"

namespace kv {

Rcpp::List datlist(SEXP y, const arma::mat& V0, const arma::mat& W, const vekreg& S,
                  bool cholesky) {
    using Rcpp::Named;
    if (cholesky)
        return Rcpp::List::create(Named("y") = y, Named("V0") = V0, Named("W") = W,
                                  Named("B") = S.B, Named("Bf") = S.Bf, Named("Kf") = S.Kf,
                                  Named("L0pf_") = S.L0pf_);
    return Rcpp::List::create(Named("y") = y, Named("V0") = V0, Named("W") = W, Named("B") = S.B,
                              Named("Bf") = S.Bf, Named("Kf") = S.Kf);
}

Rcpp::List datintlist(int n, int n0, int m) {
    return Rcpp::List::create(Rcpp::Named("n") = n, Rcpp::Named("n0") = n0,
                              Rcpp::Named("m") = m);
}

Rcpp::List datglist(const arma::mat& W, const vekreg& S, const arma::mat& beta, int n) {
    printitem(" calculating function estimates...");
    // a fit without smooth covariates (the linear block alone) has no
    // functions to estimate
    arma::mat ghat(n, 0), gsd(n, 0);
    if (W.n_cols > 0) ghat = ghatfromrows(S.Bf, S.bsizes, beta, n, gsd);
    return Rcpp::List::create(Rcpp::Named("W") = W, Rcpp::Named("ghat") = ghat,
                              Rcpp::Named("gsd") = gsd);
}

// Prior mean and sd of lambda = lambda* / c: dividing a gamma variable by c multiplies its rate by
// c, hence the product with cvec. With c = 2, a lambda* of prior mean 6 and sd 4 gives 3 and 2.
arma::mat lamprior(const arma::vec& lamstnu0, const arma::vec& lamstd0, const arma::vec& cvec) {
    arma::vec sd;
    const arma::vec mean = gammsdv_(lamstnu0, cvec % lamstd0, sd);
    return cbind_(mean, sd);
}

// lambda_j scales the prior precision of block j, so the block's variances are the diagonal of
// A0f(j) over lambda_j, taken at its prior mean: 4 over 16 gives an sd of 0.5. The blocks are
// stacked in order, which has to match the coefficient order of beta0r_.
arma::mat betaprior(const vekreg& S, const arma::vec& lammean) {
    arma::vec sd;
    for (arma::uword j = 0; j < S.bsizes.n_elem; ++j)
        sd = rbind_(sd, arma::vec(arma::sqrt(diag_(S.A0f(j)) / lammean(j))));
    return cbind_(S.beta0r_, sd);
}

Rcpp::List scalarlist(const std::vector<std::string>& names, const std::vector<double>& values) {
    Rcpp::List L(names.size());
    // at() throws when values is shorter than names; surplus values would be dropped without
    // notice.
    for (std::size_t i = 0; i < names.size(); ++i) L[i] = Rcpp::NumericVector::create(values.at(i));
    L.names() = Rcpp::wrap(names);
    return L;
}

Rcpp::List fitlist(const Rcpp::List& datls, const Rcpp::List& logmargls,
                  const std::vector<std::string>& names, arma::field<arma::mat> draws,
                  const arma::mat& W, const vekreg& S, const vekreg& R, const arma::vec& c,
                  const arma::mat& s2table, int n, int n0, int m) {
    // each draws matrix goes to R once, transposed, and is dropped here; its
    // table and the function estimates read that R copy in place
    Rcpp::List thetasummaryls(names.size()), thetamls(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Rcpp::NumericMatrix X = rowsinr(draws(i));
        draws(i).reset();
        thetasummaryls[i] = nummatwithcolnames_(drawsummary(X));
        thetamls[i] = mcmcofrows(X);
    }
    thetasummaryls.names() = Rcpp::wrap(names);
    thetamls.names() = Rcpp::wrap(names);
    const Rcpp::List datintls = datintlist(n, n0, m);
    // The first draws matrix must be beta, since it is read here as the coefficients. thetamls has
    // to stay alive during the call, as alias reads its memory.
    const Rcpp::List datgls = datglist(W, S, alias(thetamls[0]), n);

    // Formed before the beta table, which needs the prior means in its first column.
    const arma::mat lam = lamprior(R.lamstnu0, R.lamstd0, c);
    Rcpp::List priormsdls;
    priormsdls.push_back(nummatwithcolnames0_(betaprior(S, lam.col(0))), "beta");
    // An empty table, as the binary driver passes, leaves out "s2" and moves the later entries one
    // position forward, so their names identify them and their positions do not.
    if (!s2table.is_empty()) priormsdls.push_back(nummatwithcolnames0_(s2table), "s2");
    priormsdls.push_back(nummatwithcolnames0_(lam), "lam");
    priormsdls.push_back(Rcpp::wrap(S.beta0r_), "beta0r_");
    priormsdls.push_back(Rcpp::wrap(S.A0_), "A0_");
    priormsdls.push_back(Rcpp::wrap(S.A0inv_), "A0inv_");
    return kelvorantislist(datls, datintls, datgls, thetasummaryls, thetamls, priormsdls,
                          logmargls);
}

Rcpp::List kelvorantislist(const Rcpp::List& datls, const Rcpp::List& datintls,
                          const Rcpp::List& datgls, const Rcpp::List& thetasummaryls,
                          const Rcpp::List& thetamls, const Rcpp::List& priormsdls,
                          const Rcpp::List& logmargls) {
    using Rcpp::Named;
    const Rcpp::CharacterVector method = {" TARV-MARLOWICK (2014) APPROACH ",
                                          " O-U REGULARIZATION PRIOR ", " SAMPLE SIZE = "};
    Rcpp::List L = Rcpp::List::create(
        Named("estimationmethod") = method, Named("datls") = datls, Named("datintls") = datintls,
        Named("datgls") = datgls, Named("thetasummaryls") = thetasummaryls,
        Named("thetamls") = thetamls, Named("priormsdls") = priormsdls,
        Named("logmargls") = logmargls);
    L.attr("class") = "kelvorantis";
    return L;
}

}  // namespace kv
