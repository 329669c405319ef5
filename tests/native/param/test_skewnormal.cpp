/*
 * Checks three Gibbs samplers for a regression with skew-normal errors, y = X beta + om z + e with
 * z a normal truncated to positive values and e of variance s2t, against results computed in R.
 * One table drives the tests, so each sampler faces the same checks: a seeded replay draw by draw,
 * its printed output, recovery of simulated parameters, refused inputs and a marginal likelihood
 * found by quadrature. Data travel through variables of one shared R session (y, X, b0, B0,
 * draws), so these must be set there before the R functions that read them are called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../updates/fixtures.h"
#include "close.h"
#include "expect_error.h"
#include "output.h"
#include "param/param.h"
#include "replay.h"
#include "rsession.h"

using rtest::put;

namespace {

using snsampler = std::function<vekreg(const arma::vec&, const arma::mat&, const arma::vec&,
                                       const arma::mat&, double, double, int, int)>;

// The name also selects the branch inside snreplay and snquad, so it must match the strings tested
// there. An unknown name raises no error: the sweep in snreplay would fall through to its last
// branch, the one for sn00.
struct Member {
    const char* name;  // as the R replay names it
    // After y, X, b0 and B0 come the prior mean and standard deviation of s2t, then the burn-in
    // and the kept sweeps.
    snsampler run;
};

// The order counts, because the recovery test compares entries 0 and 2 by index. In the replay, sn
// draws s2t and beta with om integrated out and then om alone; sn0 draws (beta, om) jointly and
// then s2t given both; sn00 draws s2t with om integrated out and then (beta, om) jointly. The
// prior variance of om is c * s2t in sn and sn00 but plain c in sn0.
const Member members[] = {{"sn", gaussregsn_}, {"sn0", gaussregsn0_}, {"sn00", gaussregsn00_}};

// In R, the three samplers written out from their definitions with the
// n x n covariance of the integrated skewness coefficient, mvtnorm for the
// normal ordinates, sn::dsn for the likelihood and the inverse-gamma density
// through dgamma; the latent draw is the inverse-cdf draw above 0.
void define_snreplay() {
    // With om integrated out the covariance is s2t (I + c zz'), so s2tgen gets its quadratic form
    // as r'r - c (z'r)^2 / (1 + c z'z) without an inverse. The prior moments fix the inverse
    // gamma: mean 0.5 and sd 0.4 give a = 3.5625, nu0 = 7.125 and d0 = 2.5625, whose mean is (d0 /
    // 2) / (a - 1) = 0.5. After the main run, reduced runs hold s2t at its mean to average the
    // ordinates; sn needs a second one with beta fixed too, for om. Reordering any random call
    // breaks the match with the samplers.
    rtest::eval(
        "snreplay <- function(member, y, X, b0, B0, s2mean, s2sd, n0, m) {"
        "  n <- length(y); k <- ncol(X); K <- k + 1;"
        "  a <- s2mean^2 / s2sd^2 + 2; nu0 <- 2 * a; d0 <- 2 * (a - 1) * s2mean;"
        "  b0om <- b0[K]; c <- B0[K, K];"
        "  tn <- function(mu, w) { u <- runif(n); cc <- pnorm(-mu * w); mu + qnorm(-u * cc + (u + cc)) / w };"
        "  latent <- function(e, om, omega2) tn(om * e / omega2, rep(1 / sqrt(1 - om^2 / omega2), n));"
        "  z <- tn(rep(0, n), rep(1, n)); W <- cbind(X, z);"
        "  th <- qr.solve(W, y); s2 <- sum((y - W %*% th)^2) / (n - K);"
        "  beta <- th[1:k]; om <- th[K]; omega2 <- s2 + om^2;"
        "  s2tgen <- function(beta, z) { r <- drop(y - X %*% beta - b0om * z);"
        "    d1 <- d0 + sum(r^2) - c * sum(z * r)^2 / (c * sum(z^2) + 1); nu1 <- n + nu0;"
        "    c(0.5 * d1 / rgamma(1, nu1 / 2), nu1, d1) };"
        "  Bb <- B0[1:k, 1:k, drop = FALSE]; Bbinv <- solve(Bb); bb <- b0[1:k];"
        "  ord <- function(point, b1, B1) if (is.null(point)) 0 else mvtnorm::dmvnorm(point, b1, B1, log = TRUE);"
        "  betasn <- function(z, s2t, point) { Vi <- diag(n) - c * tcrossprod(z) / (1 + c * sum(z^2));"
        "    B1 <- solve(Bbinv + t(X) %*% Vi %*% X / s2t);"
        "    b1 <- drop(B1 %*% (t(X) %*% Vi %*% (y - b0om * z) / s2t + Bbinv %*% bb));"
        "    list(draw = b1 + drop(t(chol(B1)) %*% rnorm(k)), lnord = ord(point, b1, B1)) };"
        "  omgen <- function(e, z, s2t, point) { V <- 1 / (sum(z^2) / s2t + 1 / (c * s2t));"
        "    b1 <- V * (sum(z * e) / s2t + b0om / (c * s2t));"
        "    list(draw = b1 + sqrt(V) * rnorm(1), lnord = dnorm(point, b1, sqrt(V), log = TRUE)) };"
        "  thetagen <- function(z, s2t, Pinv, point) { W <- cbind(X, z);"
        "    B1 <- solve(crossprod(W) / s2t + Pinv); b1 <- drop(B1 %*% (crossprod(W, y) / s2t + Pinv %*% b0));"
        "    list(draw = b1 + drop(t(chol(B1)) %*% rnorm(K)), lnord = ord(point, b1, B1)) };"
        "  lavg <- function(x) { mx <- max(x); mx + log(mean(exp(x - mx))) };"
        "  lig <- function(x, nu1, d1) dgamma(1 / x, nu1 / 2, rate = d1 / 2, log = TRUE) - 2 * log(x);"
        "  D <- matrix(0, K, m); S <- N1 <- D1 <- numeric(m); s2t <- s2;"
        "  for (i in seq(-n0, m - 1)) {"
        "    z <- latent(drop(y - X %*% beta), om, omega2);"
        "    if (member == 'sn') { s <- s2tgen(beta, z); s2t <- s[1];"
        "      beta <- betasn(z, s2t, NULL)$draw; om <- omgen(drop(y - X %*% beta), z, s2t, 0)$draw"
        "    } else if (member == 'sn0') { th <- thetagen(z, s2t, solve(B0), NULL)$draw;"
        "      d1 <- d0 + sum((y - cbind(X, z) %*% th)^2);"
        "      s <- c(0.5 * d1 / rgamma(1, (n + nu0) / 2), n + nu0, d1); s2t <- s[1];"
        "      beta <- th[1:k]; om <- th[K]"
        "    } else { s <- s2tgen(beta, z); s2t <- s[1]; Bs <- B0; Bs[K, K] <- c * s2t;"
        "      th <- thetagen(z, s2t, solve(Bs), NULL)$draw; beta <- th[1:k]; om <- th[K] };"
        "    omega2 <- om^2 + s2t;"
        "    if (i >= 0) { D[, i + 1] <- c(beta, om); S[i + 1] <- s2t; N1[i + 1] <- s[2]; D1[i + 1] <- s[3] } };"
        "  tbar <- rowMeans(D); s2tbar <- mean(S); bbar <- tbar[1:k]; ombar <- tbar[K];"
        "  pdfs2t <- lavg(lig(s2tbar, N1, D1)); lo <- numeric(m); pdfom <- 0;"
        "  if (member == 'sn') {"
        "    for (g in 1:m) { z <- latent(drop(y - X %*% beta), om, om^2 + s2tbar);"
        "      b <- betasn(z, s2tbar, bbar); beta <- b$draw; lo[g] <- b$lnord;"
        "      om <- omgen(drop(y - X %*% beta), z, s2tbar, 0)$draw };"
        "    pdfb <- lavg(lo); e <- drop(y - X %*% bbar);"
        "    for (g in 1:m) { z <- latent(e, om, om^2 + s2tbar); o1 <- omgen(e, z, s2tbar, ombar);"
        "      om <- o1$draw; lo[g] <- o1$lnord };"
        "    pdfom <- lavg(lo);"
        "    prior <- mvtnorm::dmvnorm(bbar, bb, Bb, log = TRUE) + dnorm(ombar, b0om, sqrt(c * s2tbar), log = TRUE)"
        "  } else {"
        "    Bs <- B0; if (member == 'sn00') Bs[K, K] <- c * s2tbar; Pinv <- solve(Bs);"
        "    for (g in 1:m) { z <- latent(drop(y - X %*% beta), om, om^2 + s2tbar);"
        "      t1 <- thetagen(z, s2tbar, Pinv, tbar); beta <- t1$draw[1:k]; om <- t1$draw[K]; lo[g] <- t1$lnord };"
        "    pdfb <- lavg(lo); prior <- mvtnorm::dmvnorm(tbar, b0, Bs, log = TRUE) };"
        "  loglik <- sum(sn::dsn(drop(y - X %*% bbar), 0, sqrt(s2tbar + ombar^2), ombar / sqrt(s2tbar), log = TRUE));"
        "  priors2t <- lig(s2tbar, nu0, d0);"
        "  list(beta = D, s2t = S, loglik = loglik, priorbeta = prior, priors2t = priors2t, pdfb = pdfb,"
        "       pdfs2t = pdfs2t, pdfom = pdfom, logmarg = loglik + prior + priors2t - pdfs2t - pdfb - pdfom) }");
}

// loglik of a result against sn::dsn at the means of its stored draws.
double dsnloglik(const vekreg& r) {
    // The caller must have left the matching y and X in the R session. The last element of tbar is
    // om, the others are beta. With om = 1.5 and s2t = 0.25 the density has scale sqrt(2.5) and
    // shape 1.5 / 0.5 = 3.
    put("tbar", arma::vec(arma::mean(r.beta, 1)));
    put("s2tbar", arma::mean(r.s2t.row(0)));
    return rtest::num(
        "K <- length(tbar); sum(sn::dsn(drop(y - X %*% tbar[-K]), 0, sqrt(s2tbar + tbar[K]^2),"
        "                               tbar[K] / sqrt(s2tbar), log = TRUE))");
}

// Relative tolerance for large values, absolute for small ones: a want of -250 allows 2.5e-6, a
// want of 0.01 allows 1e-8.
double rel(double want) { return 1e-8 * std::max(1.0, std::abs(want)); }

}  // namespace

TEST(SkewNormalSamplers, ReplayTheirSweepOrdersInR) {
    define_snreplay();
    // twelve observations, an intercept and a covariate on [50, 800]
    rtest::eval(
        "set.seed(3); x <- round(runif(12, 50, 800)); X <- cbind(1, x);"
        "y <- 4 + 0.01 * x + 1.2 * abs(rnorm(12)) + rnorm(12, sd = 0.6);"
        "b0 <- c(1, 0, 0.5); B0 <- diag(c(25, 1e-3, 4))");
    const arma::vec y = rtest::vec("y"), b0 = rtest::vec("b0");
    const arma::mat X = rtest::mat("X"), B0 = rtest::mat("B0");
    for (const Member& s : members) {
        std::string out;
        // Sampler and replay both start from seed 91 with 3 burn-in and 25 kept sweeps, so they
        // agree only if they use the random stream in the same order.
        const vekreg r =
            quietly([&] { return seeded(91, [&] { return s.run(y, X, b0, B0, 0.5, 0.4, 3, 25); }); }, &out);
        EXPECT_EQ(out, "");  // fewer than 10000 sweeps
        rtest::eval(std::string("set.seed(91); R <- snreplay('") + s.name +
                    "', y, X, b0, B0, 0.5, 0.4, 3, 25)");
        // Draws are stored one column per kept sweep, with om in the last row; s2t is a single
        // row, hence the t() around R's vector.
        EXPECT_CLOSE(r.beta, rtest::mat("R$beta"), 1e-8) << s.name;
        EXPECT_CLOSE(r.s2t, rtest::mat("t(R$s2t)"), 1e-8) << s.name;
        struct Term {
            const char* key;
            double value;
        };
        // For sn, priorbeta is the sum of the beta and om log priors; for the other two it is one
        // joint density.
        const Term terms[] = {{"loglik", r.loglik}, {"priorbeta", r.priorbeta},
                              {"priors2t", r.priors2t}, {"pdfb", r.pdfb},
                              {"pdfs2t", r.pdfs2t}, {"logmarg", r.logmarg}};
        for (const Term& t : terms) {
            const double want = rtest::num(std::string("R$") + t.key);
            EXPECT_NEAR(t.value, want, rel(want)) << s.name << " " << t.key;
        }
        EXPECT_TRUE(std::isfinite(r.nse) && r.nse > 0.0) << s.name;
        // the om ordinate enters logmarg only
        const double pdfom = r.loglik + r.priorbeta + r.priors2t - r.pdfs2t - r.pdfb - r.logmarg;
        // Solving the logmarg identity for the missing term gives the om ordinate. It is zero for
        // sn0 and sn00, where pdfb already covers beta and om together.
        EXPECT_NEAR(pdfom, rtest::num("R$pdfom"), 1e-8) << s.name;
        EXPECT_TRUE(r.s2.is_empty() && r.b1.is_empty() && std::isnan(r.priors2));
    }
}

TEST(SkewNormalSamplers, PrintOneBlockAtTheTenThousandthSweep) {
    rtest::eval(
        "set.seed(4); x <- runif(6, 10, 90); X <- cbind(1, x);"
        "y <- 1 + 0.05 * x + abs(rnorm(6)) + rnorm(6, sd = 0.5)");
    const arma::vec y = rtest::vec("y"), b0{0.0, 0.0, 0.0};
    const arma::mat X = rtest::mat("X"), B0 = arma::diagmat(arma::vec{100.0, 1.0, 4.0});
    for (const Member& s : members) {
        std::string out;
        const vekreg r =
            quietly([&] { return seeded(6, [&] { return s.run(y, X, b0, B0, 0.5, 0.5, 0, 10000); }); }, &out);
        // With no burn-in, sweep 10000 is the last kept one and sits in column 9999.
        const arma::vec last = r.beta.col(9999);
        // The sn block prints the two regression coefficients under beta, the others print om
        // there as well. The explicit arma::vec gives both arms of the conditional one type.
        const arma::vec coef = std::string(s.name) == "sn" ? arma::vec(last.rows(0, 1)) : last;
        std::ostringstream want;
        want << "this is g10000\nthis is beta\n" << coef.t() << "\nthis is s2t\n"
             << r.s2t(0, 9999) << "\nthis is om\n" << last(2) << "\n****************\n";
        EXPECT_EQ(out, want.str()) << s.name;
    }
}

TEST(SkewNormalSamplers, RecoverSimulatedSkewNormalDataAndAgree) {
    // n = 300, a covariate on [0, 500]; y - X beta = om z + e, om = 1.5, s2t = 0.25
    rtest::eval(
        "set.seed(12); n <- 300; x <- runif(n, 0, 500); X <- cbind(1, x);"
        "y <- 2 + 0.004 * x + 1.5 * abs(rnorm(n)) + rnorm(n, sd = 0.5);"
        "truth <- c(2, 0.004, 1.5)");
    const arma::vec y = rtest::vec("y"), truth = rtest::vec("truth");
    const arma::mat X = rtest::mat("X");
    // block-diagonal prior, the same for the three members
    const arma::vec b0{0.0, 0.0, 0.0};
    const arma::mat B0 = arma::diagmat(arma::vec{100.0, 1e-2, 10.0});
    arma::vec means[3], ses[3];
    double logmarg[3], nse[3];
    for (int j = 0; j < 3; ++j) {
        const Member& s = members[j];
        // A different seed for each member keeps the runs independent, which the hypot of two
        // standard errors below relies on.
        const vekreg r = seeded(30 + j, [&] { return s.run(y, X, b0, B0, 0.3, 0.3, 500, 4000); });
        const arma::mat draws = arma::join_cols(r.beta, r.s2t);
        // Rows 0 and 1 are beta, row 2 is om and row 3 is s2t; coda expects sweeps in rows, so the
        // R call transposes.
        put("draws", draws);
        means[j] = arma::mean(draws, 1);
        ses[j] = rtest::vec("apply(draws, 1, sd) / sqrt(coda::effectiveSize(coda::mcmc(t(draws))))");
        const arma::vec sd = arma::stddev(draws, 0, 1);
        // The yardstick here is the posterior sd, not the Monte Carlo error, because the posterior
        // mean itself misses the truth by sampling noise in the data.
        for (int p = 0; p < 3; ++p)
            EXPECT_LT(std::abs(means[j](p) - truth(p)), 4.0 * sd(p)) << s.name << " " << p;
        EXPECT_LT(std::abs(means[j](3) - 0.25), 4.0 * sd(3)) << s.name;
        EXPECT_NEAR(r.loglik, dsnloglik(r), 1e-10 * std::abs(r.loglik)) << s.name;
        logmarg[j] = r.logmarg;
        nse[j] = r.nse;
    }
    // the integrated and the joint blocking of one model
    for (int p = 0; p < 4; ++p)
        EXPECT_LT(std::abs(means[0](p) - means[2](p)), 4.0 * std::hypot(ses[0](p), ses[2](p))) << p;
    // Entry 1, sn0, is left out: its prior variance of om is 10 whatever s2t is, against 10 * s2t
    // (2.5 at s2t = 0.25) for the others, so it is a different model with its own marginal
    // likelihood.
    EXPECT_LT(std::abs(logmarg[0] - logmarg[2]), 4.0 * std::hypot(nse[0], nse[2]))
        << logmarg[0] << " " << logmarg[2] << " nse " << nse[0] << " " << nse[2];
}

TEST(SkewNormalSamplers, RefuseSingularPriorsAndBadRuns) {
    const arma::vec y{1.2, 3.4, 2.2, 5.1, 4.0, 2.9, 3.3}, b0{0.0, 0.0, 0.0};
    const arma::mat X = arma::join_rows(arma::ones(7), arma::vec{10, 40, 25, 80, 60, 35, 45});
    // The first two rows are equal, so the upper 2 x 2 block is singular as well as the whole
    // matrix. That matters for sn, whose replay inverts only the beta block.
    const arma::mat singular{{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    const arma::mat B0 = arma::eye(3, 3);
    for (const Member& s : members) {
        const std::string who = s.name == std::string("sn")    ? "gaussregsn_"
                                : s.name == std::string("sn0") ? "gaussregsn0_"
                                                               : "gaussregsn00_";
        EXPECT_ERROR(s.run(y, X, b0, singular, 1.0, 1.0, 0, 30), std::runtime_error,
                     "inv(): matrix is singular");
        // No kept sweep would leave nothing to average, and the second pair shows that a negative
        // burn-in is refused even when m is valid.
        for (const auto& [n0, m] : {std::pair{0, 0}, {-1, 30}})
            EXPECT_ERROR(s.run(y, X, b0, B0, 1.0, 1.0, n0, m), std::invalid_argument,
                         who + "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
        // three observations for [1, x, z]: the starting variance would be 0/0
        EXPECT_ERROR(s.run(y.head(3), X.head_rows(3), b0, B0, 1.0, 1.0, 0, 30),
                     std::invalid_argument,
                     who + "(): needs more observations (3) than regressors (3)");
    }
    // a prior mean without the skewness element
    EXPECT_ERROR(gaussregsn_(y, X, arma::zeros(2), B0, 1.0, 1.0, 0, 30), std::logic_error,
                 "Mat::operator(): index out of bounds");
}

TEST(SkewNormalSamplers, MarginalLikelihoodAgreesWithQuadrature) {
    // intercept only, so that the integral over (beta, om, log s2t) is three
    // dimensional: a grid of 41^3 points over 6.5 posterior standard
    // deviations either side of the mean, each member under its own prior
    rtest::eval(
        "set.seed(13); n <- 80; y <- 3 + 1.5 * abs(rnorm(n)) + rnorm(n, sd = 0.5); X <- matrix(1, n, 1);"
        "b0 <- c(2, 0.5); B0 <- diag(c(4, 3)); s2mean <- 0.4; s2sd <- 0.3;"
        "a <- s2mean^2 / s2sd^2 + 2; nu0 <- 2 * a; d0 <- 2 * (a - 1) * s2mean;"
        "snquad <- function(member, draws) {"
        "  p <- rbind(draws[1:2, ], log(draws[3, ])); mu <- rowMeans(p); sd <- apply(p, 1, sd);"
        "  u <- seq(-6.5, 6.5, length.out = 41); h <- (u[2] - u[1]) * sd;"
        "  G <- as.matrix(expand.grid(mu[1] + sd[1] * u, mu[2] + sd[2] * u, mu[3] + sd[3] * u));"
        "  b <- G[, 1]; om <- G[, 2]; s2t <- exp(G[, 3]); w <- s2t + om^2; f <- 0;"
        "  for (i in 1:n) { e <- y[i] - b;"
        "    f <- f + log(2) + dnorm(e, 0, sqrt(w), log = TRUE) +"
        "         pnorm(om * e / (sqrt(s2t) * sqrt(w)), log.p = TRUE) };"
        "  vom <- if (member == 'sn0') B0[2, 2] else B0[2, 2] * s2t;"
        "  f <- f + dnorm(b, b0[1], sqrt(B0[1, 1]), log = TRUE) + dnorm(om, b0[2], sqrt(vom), log = TRUE) +"
        "       dgamma(1 / s2t, nu0 / 2, rate = d0 / 2, log = TRUE) - 2 * log(s2t) + log(s2t);"
        "  mx <- max(f); mx + log(sum(exp(f - mx))) + sum(log(h)) }");
    const arma::vec y = rtest::vec("y"), b0 = rtest::vec("b0");
    const arma::mat X = rtest::mat("X"), B0 = rtest::mat("B0");
    for (const Member& s : members) {
        // The 0.4 and 0.3 must equal s2mean and s2sd in the R code above, or the two sides would
        // use different priors.
        const vekreg r = seeded(44, [&] { return s.run(y, X, b0, B0, 0.4, 0.3, 500, 4000); });
        // The draws only place and scale the grid, with steps of 13 / 40 = 0.325 posterior sd; the
        // integrand does not use them. Its closing + log(s2t) is the Jacobian of integrating over
        // log s2t.
        put("draws", arma::mat(arma::join_cols(r.beta, r.s2t)));
        const double quad = rtest::num(std::string("snquad('") + s.name + "', draws)");
        // The 0.02 is a fixed allowance beside the Monte Carlo error, so a very small nse does not
        // make the check stricter than that.
        EXPECT_NEAR(r.logmarg, quad, 0.02 + 4.0 * r.nse) << s.name << " nse " << r.nse;
    }
}
