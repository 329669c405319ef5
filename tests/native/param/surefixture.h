// A seemingly unrelated regression simulated in R: n observations of d = 3
// equations with k = (2, 1, 3) regressors (one covariate on [-500, 1500]),
// stacked in R by its own loop. In R: Y, Xr, kk, ys, Xs (row (i-1) d + j),
// Om, Wp, b0, B0, beta.
#pragma once

#include <RcppArmadillo.h>

#include <string>

#include "rsession.h"

namespace stest {

struct Sur {
    arma::mat Y, X, Xs, W, B0, B0inv, Om;
    arma::vec y, b0, beta;
    arma::Col<int> k{2, 1, 3};
    int n, d = 3, K = 6;
    explicit Sur(int n = 30, int seed = 5) : n(n) {
        rtest::eval(
            "set.seed(" + std::to_string(seed) + "); n <- " + std::to_string(n) +
            "; kk <- c(2, 1, 3); d <- 3;"
            "Xr <- cbind(1, runif(n, -500, 1500), rnorm(n), 1, runif(n), rnorm(n), 99);"
            "Om <- matrix(c(1, 0.5, -0.3, 0.5, 2, 0.4, -0.3, 0.4, 1.5), 3);"
            "beta <- c(1, 0.002, -0.7, 2, -1, 0.5);"
            "E <- matrix(rnorm(3 * n), n) %*% chol(Om);"
            "Y <- cbind(Xr[, 1:2] %*% beta[1:2], Xr[, 3, drop = FALSE] %*% beta[3],"
            "           Xr[, 4:6] %*% beta[4:6]) + E;"
            "Xs <- matrix(0, n * d, 6); ys <- numeric(n * d); cs <- c(0, cumsum(kk));"
            "for (i in 1:n) for (j in 1:d) { r <- (i - 1) * d + j; ys[r] <- Y[i, j];"
            "  cols <- (cs[j] + 1):cs[j + 1]; Xs[r, cols] <- Xr[i, cols] };"
            "Wp <- solve(Om); b0 <- c(0, 0, 0, 1, 0, 0); B0 <- diag(c(100, 1e-4, 10, 10, 10, 10))");
        Y = rtest::mat("Y");
        X = rtest::mat("Xr");
        Xs = rtest::mat("Xs");
        W = rtest::mat("Wp");
        Om = rtest::mat("Om");
        B0 = rtest::mat("B0");
        B0inv = arma::inv_sympd(B0);
        y = rtest::vec("ys");
        b0 = rtest::vec("b0");
        beta = rtest::vec("beta");
    }
};

}  // namespace stest
