// An unbalanced panel simulated in R, with dense R references of the
// marginal model y_i ~ N(X_i beta, s2 I + W_i D^-1 W_i').
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "../updates/fixtures.h"
#include "rsession.h"

namespace ptest {

// Units of sizes Tn (the last entry of T is not a unit), a covariate on
// [-500, 1500] in X, a random intercept and a random slope on [0, 200] in W;
// y, X and W carry two rows after the last unit. In R: y, X, W, Tn, beta, s2,
// D, and the dense references dense_loglik(), dense_update() and
// dense_bcond() (the conditional moments of b_i given y from the joint normal).
struct Panel {
    arma::vec y, beta;
    arma::mat X, W, D;
    arma::Col<int> T;
    int n, k, q;
    double s2;

    explicit Panel(int seed = 5, const std::string& sizes = "c(1, 4, 2, 7, 3)") {
        rtest::eval("set.seed(" + std::to_string(seed) + "); Tn <- " + sizes +
                    "; N <- sum(Tn) + 2;"
                    "X <- cbind(1, runif(N, -500, 1500), rnorm(N));"
                    "W <- cbind(1, runif(N, 0, 200));"
                    "beta <- c(2, 0.003, -0.7); s2 <- 0.6;"
                    "D <- solve(matrix(c(1.5, -0.004, -0.004, 0.0001), 2));"
                    "y <- drop(X %*% beta) + rnorm(N, sd = 3)");
        rtest::eval(
            "units <- function(Tn) split(seq_len(sum(Tn)), rep(seq_along(Tn), Tn));"
            "ldens <- function(e, S) drop(-length(e) / 2 * log(2 * pi) -"
            "  0.5 * determinant(S)$modulus - 0.5 * crossprod(e, solve(S, e)));"
            "Vmarg <- function(Wi, s2, D) s2 * diag(nrow(Wi)) + Wi %*% solve(D) %*% t(Wi);"
            "dense_loglik <- function(y, X, W, Tn, beta, s2, D) sum(sapply(units(Tn), function(r)"
            "  ldens(y[r] - X[r, , drop = FALSE] %*% beta, Vmarg(W[r, , drop = FALSE], s2, D))));"
            "dense_update <- function(y, X, W, Tn, s2, D, B0invb0, B0inv) {"
            "  S <- B0inv; r <- B0invb0;"
            "  for (u in units(Tn)) { Xi <- X[u, , drop = FALSE];"
            "    Vi <- solve(Vmarg(W[u, , drop = FALSE], s2, D));"
            "    S <- S + t(Xi) %*% Vi %*% Xi; r <- r + t(Xi) %*% Vi %*% y[u] };"
            "  list(P = S, b = drop(solve(S, r))) };"
            "dense_bcond <- function(y, X, W, Tn, beta, s2, D) lapply(units(Tn), function(u) {"
            "  Wi <- W[u, , drop = FALSE]; C <- solve(D); Vi <- Vmarg(Wi, s2, D);"
            "  K <- C %*% t(Wi) %*% solve(Vi);"
            "  list(m = drop(K %*% (y[u] - X[u, , drop = FALSE] %*% beta)), V = C - K %*% Wi %*% "
            "C) })");
        y = rtest::vec("y");
        X = rtest::mat("X");
        W = rtest::mat("W");
        D = rtest::mat("D");
        beta = rtest::vec("beta");
        s2 = rtest::num("s2");
        T = arma::conv_to<arma::Col<int>>::from(rtest::vec("c(Tn, 3)"));
        n = static_cast<int>(T.n_elem) - 1;
        k = static_cast<int>(X.n_cols);
        q = static_cast<int>(W.n_cols);
    }
};

}  // namespace ptest
