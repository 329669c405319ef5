// R reference code for the Dirichlet-process tests: the draws replayed in R
// from the same seed, and exact values by enumerating the set partitions.
#pragma once

#include "rsession.h"

namespace dptest {

// Loads the R functions into R's global environment, replacing globals of the same names. They
// find one another by name when they are called, so this must run before R code that uses them.
// Defining them draws no random number, so a call after set.seed does not shift a replay. The C++
// string ends at the first closing parenthesis directly followed by a double quote, so the R text
// must not contain that pair.
inline void define_reference() {
    // A replay holds only while the R code consumes random numbers in a fixed order and number.
    // ref_cat takes one uniform per call, also when no running sum exceeds it: weights 0.2, 0.5,
    // 0.3 and u = 0.6 give running sums 0.2, 0.7, 1, so it returns 1. ref_urn reads 0 as a new
    // cluster and d as cluster d. A cluster emptied during the pass keeps its place with count 0,
    // hence weight 0, so the other labels stay valid; the renumbering at the end drops it: labels
    // 1, 3, 3 become 1, 2, 2.
    rtest::eval(R"(
        # Student-t log density with location mu and squared scale s2.
        ldt <- function(x, mu, s2, nu) dt((x - mu) / sqrt(s2), nu, log = TRUE) - log(sqrt(s2))

        # One categorical draw over the values 0..K by the inverse-cdf rule; 0
        # when no running sum exceeds the uniform, unless the weights total 1
        # up to rounding (then the last category with positive weight).
        ref_cat <- function(p) {
            u <- runif(1); cs <- cumsum(p); j <- which(u < cs)[1]
            if (is.na(j)) {
                pos <- which(p > 0)
                j <- if (length(pos) && !is.na(cs[length(cs)]) &&
                         cs[length(cs)] >= 1 - length(p) * .Machine$double.eps) max(pos) else 1
            }
            j - 1
        }

        # The Polya-urn pass over clusters with values v (list entries), counts
        # and labels; lold(i, k) and lnew(i) are log densities, open(i) draws a
        # new entry. Returns the relabelled state and what happened.
        ref_urn <- function(n, alpha, v, cnt, lab, lold, lnew, open) {
            opened <- 0
            for (i in 1:n) {
                j <- lab[i]; if (cnt[j] >= 1) cnt[j] <- cnt[j] - 1
                den <- n - 1 + alpha
                w <- c(alpha / den * exp(lnew(i)),
                       cnt / den * exp(vapply(seq_along(cnt), function(k) lold(i, v, k), 0)))
                d <- ref_cat(w / sum(w))
                if (d >= 1) { cnt[d] <- cnt[d] + 1; lab[i] <- d }
                else {
                    v <- open(i, v); cnt <- c(cnt, 1); lab[i] <- length(cnt)
                    opened <- opened + 1
                }
            }
            used <- sort(unique(lab)); lab2 <- match(lab, used)
            list(labels = lab2, counts = tabulate(lab2, length(used)), opened = opened,
                 emptied = length(cnt) - length(used))
        }

        ref_sweep_sc <- function(y, m, s2, lam, nu, alpha) {
            e <- y - m; cv <- sort(unique(lam)); lab <- match(lam, cv)
            ref_urn(length(y), alpha, cv, tabulate(lab, length(cv)), lab,
                    function(i, v, k) dnorm(y[i], m[i], sqrt(s2 / v[k]), log = TRUE),
                    function(i) ldt(y[i], m[i], s2, nu),
                    function(i, v) c(v, 2 * rgamma(1, (nu + 1) / 2) / (e[i]^2 / s2 + nu)))
        }

        ref_sweep_ls <- function(y, m, theta, tau, nu0, d0, alpha) {
            e <- y - m; keys <- sort(unique(theta[, 1])); lab <- match(theta[, 1], keys)
            s2 <- vapply(seq_along(keys), function(k) theta[max(which(lab == k)), 2], 0)
            ref_urn(length(y), alpha, rbind(keys, s2), tabulate(lab, length(keys)), lab,
                    function(i, v, k) dnorm(y[i], m[i] + v[1, k], sqrt(v[2, k]), log = TRUE),
                    function(i) ldt(y[i], m[i], (1 + tau) * d0 / nu0, nu0),
                    function(i, v) {
                        s <- ((d0 + e[i]^2 / (tau + 1)) / 2) / rgamma(1, (nu0 + 1) / 2)
                        cbind(v, c(sqrt(tau * s / (1 + tau)) * rnorm(1) + e[i] * tau / (1 + tau), s))
                    })
        }

        ref_lam <- function(e, s2, lab, nu) {
            lam <- vapply(seq_len(max(lab)), function(k) {
                mem <- lab == k
                rgamma(1, (sum(mem) + nu) / 2) / ((sum(e[mem]^2 / s2) + nu) / 2)
            }, 0)
            list(lam = lam, lamobs = lam[lab])
        }

        ref_muis2 <- function(e, lab, tau, nu0, d0) {
            out <- vapply(seq_len(max(lab)), function(k) {
                mem <- lab == k; nk <- sum(mem); se <- sum(e[mem])
                Q <- sum(e[mem]^2) - tau * se^2 / (1 + tau * nk)
                s <- ((Q + d0) / 2) / rgamma(1, (nu0 + nk) / 2)
                V <- s / (nk + 1 / tau)
                c(sqrt(V) * rnorm(1) + se * V / s, s)
            }, c(0, 0))
            list(C = out, theta = t(out[, lab, drop = FALSE]))
        }

        # alpha and, at astar, the log density of its full conditional
        ref_alpha <- function(n, k, eta, a0, b0, astar = NULL) {
            r <- b0 - log(eta); odds <- (a0 + k - 1) / (n * r); p <- odds / (1 + odds)
            shape <- if (runif(1) <= p) a0 + k else a0 + k - 1
            list(a = rgamma(1, shape) / r,
                 ord = if (is.null(astar)) 0 else
                     log(p * dgamma(astar, a0 + k, r) + (1 - p) * dgamma(astar, a0 + k - 1, r)))
        }

        # One step of a regression with location-and-scale mixture errors
        # (state st: theta, xb, alpha; IG pair nu0, d0; alpha ~ Gamma(aa, ba)):
        # cluster pass, cluster parameters, eta, alpha; then the cross-products
        # of the data standardised by each observation's cluster.
        ref_step_ls <- function(y, B, st, kappa, nu0, d0, aa, ba, astar = NULL) {
            n <- length(y)
            s <- ref_sweep_ls(y, st$xb, st$theta, kappa, nu0, d0, st$alpha)
            p <- ref_muis2(y - st$xb, s$labels, kappa, nu0, d0)
            a <- ref_alpha(n, ncol(p$C), rbeta(1, st$alpha + 1, n), aa, ba, astar)
            w <- 1 / sqrt(p$theta[, 2]); Bs <- B * w; ys <- (y - p$theta[, 1]) * w
            list(theta = p$theta, alpha = a$a, ord = a$ord, K = ncol(p$C), XX = crossprod(Bs),
                 Xy = crossprod(Bs, ys))
        }

        # Cluster marginals of the residuals e of one cluster (log scale).
        lmarg_sc <- function(e, s2, nu) {
            p <- length(e)
            lgamma((nu + p) / 2) - lgamma(nu / 2) - p / 2 * log(nu * pi * s2) -
                (nu + p) / 2 * log1p(sum(e^2) / (nu * s2))
        }
        lmarg_ls <- function(e, tau, nu0, d0) {
            p <- length(e); S <- d0 / nu0 * (diag(p) + tau)
            q <- drop(t(e) %*% solve(S, e))
            lgamma((nu0 + p) / 2) - lgamma(nu0 / 2) - p / 2 * log(nu0 * pi) -
                determinant(S)$modulus / 2 - (nu0 + p) / 2 * log1p(q / nu0)
        }

        # All set partitions of 1..n as restricted growth strings (rows).
        partitions <- function(n) {
            P <- matrix(1L, 1, 1)
            for (i in seq_len(n - 1) + 1) {
                P <- do.call(rbind, lapply(seq_len(nrow(P)), function(r)
                    t(vapply(seq_len(max(P[r, ]) + 1), function(k) c(P[r, ], k), integer(i)))))
            }
            P
        }
        # Log of alpha^K prod (n_k - 1)! prod m(e_k) / prod_{i<n} (alpha + i)
        # for each partition, lmarg(e) the cluster marginal.
        part_lpost <- function(P, e, alpha, lmarg) {
            apply(P, 1, function(lab) {
                K <- max(lab)
                K * log(alpha) - sum(log(alpha + seq_along(lab) - 1)) +
                    sum(vapply(seq_len(K), function(k)
                        lgamma(sum(lab == k)) + lmarg(e[lab == k]), 0))
            })
        }
        # The sequential estimator over R orderings: lg0 and lgk the log
        # predictive densities under a new cluster and under the clusters with
        # members nk, sums A of term(e) and sums B of e.
        ref_seq <- function(y, m, alpha, R, lg0, lgk, term) {
            n <- length(y); out <- numeric(R)
            for (r in seq_len(R)) {
                P <- cbind(seq_len(n), y, m)
                for (i in n:1) { d <- ceiling(runif(1) * i); P[c(d, i), ] <- P[c(i, d), ] }
                yy <- P[, 2]; mm <- P[, 3]; ee <- yy - mm
                nk <- 1; A <- term(ee[1]); B <- ee[1]; lf <- lg0(yy[1], mm[1])
                for (i in seq_len(n - 1) + 1) {
                    a <- i - 1 + alpha
                    w <- c(alpha / a * exp(lg0(yy[i], mm[i])), nk / a * exp(lgk(yy[i], mm[i], nk, A, B)))
                    f <- sum(w); d <- ref_cat(w / f)
                    if (d == 0) { nk <- c(nk, 1); A <- c(A, term(ee[i])); B <- c(B, ee[i]) }
                    else { nk[d] <- nk[d] + 1; A[d] <- A[d] + term(ee[i]); B[d] <- B[d] + ee[i] }
                    lf <- lf + log(f)
                }
                out[r] <- lf
            }
            out
        }
        ref_lik_sc <- function(y, m, s2, alpha, nu, R)
            ref_seq(y, m, alpha, R, function(y, m) ldt(y, m, s2, nu),
                    function(y, m, nk, A, B) ldt(y, m, s2 * (nu + A) / (nu + nk), nu + nk),
                    function(e) e^2 / s2)
        ref_lik_ls <- function(y, m, alpha, tau, nu0, d0, R)
            ref_seq(y, m, alpha, R, function(y, m) ldt(y, m, (1 + tau) * d0 / nu0, nu0),
                    function(y, m, nk, A, B) {
                        v <- 1 / (1 / tau + nk)
                        ldt(y, m + v * B, (1 + v) * (d0 + A - tau * B^2 / (tau * nk + 1)) / (nu0 + nk),
                            nu0 + nk)
                    }, function(e) e^2)

        lse <- function(x) { M <- max(x); M + log(sum(exp(x - M))) }
        canon <- function(lab) paste(match(lab, unique(lab)), collapse = "")
    )");
}

}  // namespace dptest
