/*
 * Checks the conversions between a mean and standard deviation and the parameters of gamma and
 * inverse gamma distributions, along with Dirichlet moments, Wishart parameters and a log-mean-exp
 * average. The routines return one result and hand the rest back through reference arguments, so
 * the tests look at both. Known values come first, then round trips through a routine and its
 * inverse; bad input is judged by what is printed or thrown and by what the outputs hold
 * afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "checks.h"
#include "distributions/distributions.h"
#include "output.h"

using dtest::inf;
using dtest::nan_;

namespace {
const char* no_mean = "the mean does not exist for nu/2 <= 1\n";
const char* no_sd = "the std. dev does not exist for nu/2 <= 2\n";
}  // namespace

TEST(Moments, KnownPairs) {
    double nu = 0, sd = 0;
    // The shape is nu/2 and the scale or rate delta/2. For the inverse gamma, nu = 6 and delta = 4
    // give mean 2 / (3 - 1) = 1 and variance 1 / (3 - 2) = 1; for the gamma, nu = 8 and delta = 4
    // give mean 4 / 2 = 2 and variance 4 / 4 = 1.
    EXPECT_EQ(paramig_(1.0, 1.0, nu), 4.0);
    EXPECT_EQ(nu, 6.0);
    EXPECT_EQ(igammsd_(6.0, 4.0, sd), 1.0);
    EXPECT_EQ(sd, 1.0);
    EXPECT_EQ(paramg_(2.0, 1.0, nu), 4.0);
    EXPECT_EQ(nu, 8.0);
    EXPECT_EQ(gammsd_(8.0, 4.0, sd), 2.0);
    EXPECT_EQ(sd, 1.0);
}

TEST(Moments, RoundTrips) {
    const arma::vec mean{0.01, 0.5, 1.0, 3.0, 250.0}, sd{0.1, 0.5, 2.0, 0.3, 1000.0};
    arma::vec nu;
    const arma::vec delta = paramgv_(mean, sd, nu);
    arma::vec sdback;
    EXPECT_CLOSE(gammsdv_(nu, delta, sdback), mean, within::ofwant(1e-14));
    EXPECT_CLOSE(sdback, sd, within::ofwant(1e-14));
    for (arma::uword i = 0; i < mean.n_elem; ++i) {
        SCOPED_TRACE(i);
        double n1, n2, s1, s2;
        const double d1 = paramg_(mean(i), sd(i), n1);
        EXPECT_EQ(d1, delta(i));
        EXPECT_EQ(n1, nu(i));
        EXPECT_NEAR(gammsd_(n1, d1, s1), mean(i), 1e-14 * mean(i));
        EXPECT_NEAR(s1, sd(i), 1e-14 * sd(i));
        // Here nu/2 is 2 + (mean/sd)^2, above 2 for each pair, so both moments exist and nothing
        // may be printed. For mean 0.01 and sd 0.1 it is 2.01, and taking the 2 off again costs
        // digits, which the wider tolerance allows for.
        const double d2 = paramig_(mean(i), sd(i), n2);
        std::string out;
        EXPECT_NEAR(quietly([&] { return igammsd_(n2, d2, s2); }, &out), mean(i), 1e-13 * mean(i));
        EXPECT_EQ(out, "");
        EXPECT_NEAR(s2, sd(i), 1e-13 * sd(i));
    }
}

TEST(Moments, MissingInverseGammaMomentsAreReported) {
    struct Case {
        double nu;
        double mean;
        bool has_sd;
        std::string printed;
    };
    const Case cases[] = {
        {4.0, 1.0, false, no_sd},
        {2.0, nan_, false, std::string(no_mean) + no_sd},
        {nan_, nan_, false, ""},
        {4.5, 0.8, true, ""},
    };
    // With delta = 2 the mean is 1 / (nu/2 - 1) and the sd is mean / sqrt(nu/2 - 2): nu = 4.5
    // gives 1 / 1.25 = 0.8 and 0.8 / 0.5 = 1.6. A NaN nu fails both comparisons, so it gives NaN
    // without a message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nu);
        double sd = 123.0;
        std::string out;
        const double mean = quietly([&] { return igammsd_(c.nu, 2.0, sd); }, &out);
        EXPECT_EQ(out, c.printed);
        EXPECT_IDENTICAL(arma::vec{mean}, arma::vec{c.mean});
        if (c.has_sd)
            EXPECT_NEAR(sd, 1.6, 1e-14);
        else
            EXPECT_TRUE(std::isnan(sd));
    }
}

TEST(Moments, VectorLengthsMustAgree) {
    const arma::vec v3(3, arma::fill::ones), v2(2, arma::fill::ones);
    // Holds a known value, so the last check shows that both calls throw before they touch their
    // output.
    arma::vec out{7.0};
    const std::string msg = "element-wise division: incompatible matrix dimensions: 3x1 and 2x1";
    EXPECT_ERROR(paramgv_(v3, v2, out), std::logic_error, msg);
    EXPECT_ERROR(gammsdv_(v3, v2, out), std::logic_error, msg);
    EXPECT_SAME(out, arma::vec{7.0});
}

TEST(Moments, Dirichlet) {
    arma::vec sd;
    EXPECT_CLOSE(diricms_(arma::vec{1.0, 1.0}, sd), (arma::vec{0.5, 0.5}), within::ofwant(1e-15));
    EXPECT_CLOSE(sd, arma::vec(2, arma::fill::value(std::sqrt(1.0 / 12))), within::ofwant(1e-15));
    const arma::vec a{0.5, 2.0, 7.5};
    const double s = arma::accu(a);
    EXPECT_CLOSE(diricms_(a, sd), a / s, within::ofwant(1e-15));
    EXPECT_CLOSE(sd, arma::sqrt(a % (s - a) / (s * s * (s + 1))), within::ofwant(1e-14));
}

TEST(Moments, WishartParameters) {
    // The result is the inverse of (nu - p - 1) S, here with factor 5 - 2 - 1 = 2. At nu = 3 the
    // factor is 0, so a zero matrix reaches the inversion and the call throws instead of returning
    // infinities.
    EXPECT_CLOSE(paramwish_(5.0, arma::eye(2, 2)), 0.5 * arma::eye(2, 2), within::ofwant(1e-15));
    EXPECT_ERROR(paramwish_(5.0, arma::mat(2, 3, arma::fill::ones)), std::logic_error,
                 "inv_sympd(): given matrix must be square sized");
    EXPECT_ERROR(paramwish_(3.0, arma::eye(2, 2)), std::runtime_error,
                 "inv_sympd(): matrix is singular or not positive definite");

    const arma::mat S{{2.0, 0.3, -0.4}, {0.3, 1.0, 0.2}, {-0.4, 0.2, 1.5}};
    arma::mat R, C;
    arma::vec b;
    double nu1, h, nu2;
    const arma::mat out = paramwishtoigamnorgam_(7.0, S, R, nu1, h, b, C, nu2);
    EXPECT_CLOSE(R, paramwish_(7.0, S), within::ofwant(0.0));
    EXPECT_EQ(nu1, 7.0);
    EXPECT_EQ(nu2, 6.0);
    EXPECT_EQ(h, 1.0 / R(0, 0));
    EXPECT_CLOSE(b, -R(arma::span(1, 2), 0) / R(0, 0), within::ofwant(1e-15));
    // the Schur complement of R(0,0) inverts the lower block of R's inverse
    rtest::assign("R", Rcpp::wrap(R));
    rtest::assign("C", Rcpp::wrap(C));
    EXPECT_LT(rtest::num("max(abs(solve(C) - solve(R)[2:3, 2:3]))"), 1e-12);
    EXPECT_CLOSE(out, C, within::ofwant(0.0));

    // A diagonal S leaves zeros beside R(0,0), so b vanishes and nothing is subtracted from the
    // lower block: R is diag(1/5, 1/10, 1/20) and C must equal its last two rows and columns
    // exactly.
    paramwishtoigamnorgam_(9.0, arma::diagmat(arma::vec{1.0, 2.0, 4.0}), R, nu1, h, b, C, nu2);
    EXPECT_CLOSE(b, arma::zeros(2), within::ofwant(0.0));
    EXPECT_CLOSE(C, R(arma::span(1, 2), arma::span(1, 2)), within::ofwant(0.0));

    // Cleared so that the value found below has to come from the call that throws: R = 1 / ((5 - 1
    // - 1) * 2) = 1/6 is stored before the absent lower block is reached.
    R.reset();
    EXPECT_ERROR(paramwishtoigamnorgam_(5.0, arma::mat(1, 1, arma::fill::value(2.0)), R, nu1, h, b, C, nu2),
                 std::logic_error, "Mat::operator(): indices out of bounds or incorrectly used");
    EXPECT_CLOSE(R, arma::mat(1, 1, arma::fill::value(1.0 / 6.0)), within::ofwant(1e-15));
    EXPECT_ERROR(paramwishtoigamnorgam_(5.0, arma::mat(), R, nu1, h, b, C, nu2), std::logic_error,
                 "Mat::operator(): index out of bounds");
}

TEST(LogMeanExp, CasesAndWeights) {
    struct Case {
        arma::rowvec x;
        double result;
        arma::rowvec w;
    };
    // The weights are exp(x - max(x)) and the result is max(x) + log(mean(w)). For (0, log 3) that
    // is w = (1/3, 1) and log 3 + log(2/3) = log 2. An infinite maximum minus itself is NaN,
    // whereas a NaN element is passed over by the maximum and spoils its own weight and the mean.
    const Case cases[] = {
        {{-3.5}, -3.5, {1.0}},
        {{0.0, std::log(3.0)}, std::log(2.0), {1.0 / 3.0, 1.0}},
        {{-1000.0, -1000.0}, -1000.0, {1.0, 1.0}},
        {{0.0, -inf}, std::log(0.5), {1.0, 0.0}},
        {{-inf, -inf}, nan_, {nan_, nan_}},
        {{0.0, nan_}, nan_, {1.0, nan_}},
        {{inf, 0.0}, nan_, {nan_, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x(0));
        arma::rowvec w;
        const double got = pdfavg_(c.x, w);
        EXPECT_CLOSE(arma::vec{got}, arma::vec{c.result}, within::ofwant(1e-15).nan_matches());
        EXPECT_CLOSE(w, c.w, within::ofwant(1e-15).nan_matches());
    }
    arma::rowvec w;
    EXPECT_EQ(pdfavg_({-1000.0, -1000.0}, w), -1000.0);

    const arma::rowvec x{-2.0, 0.5, -7.25, 3.0, 1.0};
    rtest::assign("x", Rcpp::wrap(x));
    EXPECT_NEAR(pdfavg_(x, w), rtest::num("log(mean(exp(x)))"), 1e-14);
    EXPECT_NEAR(pdfavg_(arma::fliplr(x), w), rtest::num("log(mean(exp(x)))"), 1e-14);
    // A common shift has to come straight out of the average, although exp(-5000) alone underflows
    // to 0. Doubles near 5000 lie about 1e-12 apart, too coarse for the 1e-14 used above.
    EXPECT_NEAR(pdfavg_(x - 5000.0, w), rtest::num("log(mean(exp(x)))") - 5000.0, 1e-10);

    // The maximum of an empty row throws before w is written, so the old weight survives.
    w = {9.0};
    EXPECT_ERROR(pdfavg_(arma::rowvec(), w), std::logic_error, "max(): object has no elements");
    EXPECT_CLOSE(w, arma::rowvec{9.0}, within::ofwant(0.0));
}
