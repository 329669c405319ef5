#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "fixtures.h"
#include "updates/updates.h"

using utest::inf;
using rtest::put;

namespace {

using arma::field;
using arma::mat;
using arma::vec;

const char* const names[2][2] = {{"00", "01"}, {"10", "11"}};

// Four cells of 4, 3, 3 and 4 observations; every design has an intercept
// and a covariate in the hundreds, and every coefficient vector and variance
// position holds its own value, so that a parameter read from the wrong
// position changes the result.
struct Cells {
    field<vec> y = field<vec>(2, 2), b = field<vec>(2, 2);
    field<mat> X = field<mat>(2, 2), W = field<mat>(2, 2), V = field<mat>(2, 2);
    field<double> s2 = field<double>(2, 2);
    vec beta{0.8, 0.004};

    Cells() {
        const arma::uword n[2][2] = {{4, 3}, {3, 4}};
        for (arma::uword r = 0; r < 2; ++r)
            for (arma::uword c = 0; c < 2; ++c) {
                const double k = 2.0 * r + c + 1.0;
                const vec x = 100.0 + 170.0 * k * arma::regspace(1.0, double(n[r][c]));
                const auto design = [&x](double shift) {
                    return mat(arma::join_rows(vec(x.n_elem, arma::fill::ones), x + shift));
                };
                X(r, c) = design(0.0);
                W(r, c) = design(-35.0 * k);
                V(r, c) = design(60.0 * k);
                b(r, c) = vec{0.3 * k, 0.002 + 0.0015 * k};
                s2(r, c) = 0.4 + 0.35 * k;
                y(r, c) = 1.0 + 0.003 * x + arma::sin(x) * 0.9;
            }
    }

    // y00, X00, W00, V00, b00, s00, ... in R, and the six members written out
    void to_r() const {
        for (arma::uword r = 0; r < 2; ++r)
            for (arma::uword c = 0; c < 2; ++c) {
                const std::string s = names[r][c];
                put("y" + s, y(r, c));
                put("X" + s, X(r, c));
                put("W" + s, W(r, c));
                put("V" + s, V(r, c));
                put("b" + s, b(r, c));
                put("s" + s, s2(r, c));
            }
        put("beta", beta);
        rtest::eval(
            "R3 <- function(D, b, s2) list(D, b, s2);"
            "regs <- function() list("
            "  type = list(a00 = R3(X00, b00, s00), b00 = R3(W00, b10, s10), a10 = R3(W10, b10, s10),"
            "              a01 = R3(W01, b01, s01), a11 = R3(X11, b11, s11), b11 = R3(W11, b01, s01)),"
            "  rdd  = list(a00 = R3(X00, b00, s00), b00 = R3(W00, b10, s10), a10 = R3(W10, b10, s10),"
            "              a01 = R3(V01, b01, s01), a11 = R3(X11, b00, s00), b11 = R3(V11, b01, s01)),"
            "  rddh = list(a00 = R3(X00, b00, s00), b00 = R3(W00, b10, s10), a10 = R3(W10, b10, s10),"
            "              a01 = R3(V01, b01, s01), a11 = R3(X11, b00, s11), b11 = R3(V11, b01, s01)),"
            "  rddr = list(a00 = R3(X00, beta, s00), b00 = R3(W00, beta, s10), a10 = R3(W10, beta, s10),"
            "              a01 = R3(W01, beta, s01), a11 = R3(X11, beta, s00), b11 = R3(W11, beta, s01)));"
            "ld <- function(y, r, nu) { m <- drop(r[[1]] %*% r[[2]]);"
            "  if (is.na(nu)) dnorm(y, m, sqrt(r[[3]]), log = TRUE)"
            "  else dt((y - m) / sqrt(r[[3]]), nu, log = TRUE) - 0.5 * log(r[[3]]) };"
            "terms <- list("
            "  mix = function(pa, la, pb, lb) { m <- pmax(la, lb); m + log(pa * exp(la - m) + pb * exp(lb - m)) },"
            "  naive = function(pa, la, pb, lb) log(pa * exp(la) + pb * exp(lb)),"
            "  weighted = function(pa, la, pb, lb) pa * la + pb * lb);"
            // single-type cells pass their own log densities as the second,
            // zero-weighted type
            "lik3 <- function(member, p, nu = NA, how = 'mix') { g <- regs()[[member]];"
            "  term <- terms[[how]]; l <- function(y, k) ld(y, g[[k]], nu);"
            "  l10 <- l(y10, 'a10'); l01 <- l(y01, 'a01');"
            "  sum(term(p[1], l(y00, 'a00'), p[2], l(y00, 'b00'))) + sum(term(p[2], l10, 0, l10)) +"
            "  sum(term(p[3], l01, 0, l01)) + sum(term(p[1], l(y11, 'a11'), p[3], l(y11, 'b11'))) }");
    }

    double member(const std::string& m, const vec& p, double nu) const {
        if (m == "type") return liktype_(y, X, W, b, s2, p);
        if (m == "rdd") return liktyperdd_(y, X, W, V, b, s2, p);
        if (m == "rddh") return liktyperddh_(y, X, W, V, b, s2, p);
        if (m == "rddr") return liktyperddr_(y, X, W, beta, s2, p);
        if (m == "trdd") return likttyperdd_(y, X, W, V, b, s2, p, nu);
        return likttyperddh_(y, X, W, V, b, s2, p, nu);
    }
};

// The R expression of a member: the weighted rule for liktype_, the log of
// the mixture otherwise (how = "mix" or "naive").
std::string reference(const std::string& m, const std::string& how, double nu) {
    const bool t = m.rfind("trdd", 0) == 0;  // the Student-t members
    const std::string base = t ? m.substr(1) : m;
    return "lik3('" + base + "', p, " + (t ? std::to_string(nu) : "NA") + ", '" +
           (m == "type" ? "weighted" : how) + "')";
}

void expect_rel(double got, const std::string& want, double tol, const std::string& what) {
    const double w = rtest::num(want);
    if (std::isinf(w)) {
        EXPECT_EQ(got, w) << what << ": " << want;
    } else {
        EXPECT_NEAR(got, w, tol * std::max(1.0, std::abs(w))) << what << ": " << want;
    }
}

const char* const members[] = {"type", "rdd", "rddh", "rddr", "trdd", "trddh"};

}  // namespace

TEST(ThreeTypeLik, MembersMatchTheirLikelihoodsWrittenInR) {
    struct Case {
        const char* what;
        vec p;
        double nu;
        double yshift;       // added to every response
        double b10shift;     // added to the intercept of type 1
    };
    const Case cases[] = {
        {"weights as given", {0.5, 0.3, 0.2}, 5.0, 0.0, 0.0},
        {"unit weights", {1.0, 1.0, 1.0}, 3.5, 0.0, 0.0},
        {"weights not summing to 1", {2.0, 0.05, 7.0}, 40.0, 0.0, 0.0},
        // every log density below -745: exp underflows for each term
        {"all far in the tails", {0.5, 0.3, 0.2}, 2000.0, 60.0, 0.0},
        // type 1 far from the data of cell (0,0), type 0 close to them
        {"types far apart", {0.5, 0.3, 0.2}, 2000.0, 0.0, 80.0},
    };
    for (const Case& c : cases) {
        Cells d;
        for (auto& yc : d.y) yc += c.yshift;
        d.b(1, 0)(0) += c.b10shift;
        d.to_r();
        put("p", c.p);
        for (const std::string m : members) {
            const double got = d.member(m, c.p, c.nu);
            EXPECT_TRUE(std::isfinite(got)) << c.what << " " << m;
            expect_rel(got, reference(m, "mix", c.nu), 1e-12, std::string(c.what) + " " + m);
            if (m != "type" && c.yshift == 0.0 && c.b10shift == 0.0)
                expect_rel(got, reference(m, "naive", c.nu), 1e-12, std::string(c.what) + " " + m);
        }
        if (c.yshift > 0.0) {
            // the plain log of the mixture loses every observation to log 0
            EXPECT_EQ(rtest::num(reference("rdd", "naive", c.nu)), -inf);
            EXPECT_EQ(rtest::num(reference("trddh", "naive", c.nu)), -inf);
            EXPECT_LT(d.member("rdd", c.p, c.nu), -745.0 * 14);
        }
    }
}

TEST(ThreeTypeLik, WeightsCellsAndFieldShapes) {
    Cells d;
    d.to_r();
    const vec p{0.5, 0.3, 0.2};
    put("p", p);

    // a zero weight for a single-type cell: log 0 in the mixture members, a
    // zero term in the weighted one
    const vec p0{0.5, 0.0, 0.2};
    for (const std::string m : members) {
        const double got = d.member(m, p0, 4.0);
        if (m == "type")
            EXPECT_TRUE(std::isfinite(got));
        else
            EXPECT_EQ(got, -inf) << m;
    }
    put("p", p0);
    expect_rel(d.member("type", p0, 4.0), reference("type", "", 0), 1e-12, "p1 = 0");
    put("p", p);

    // s2(1,1) equal to s2(0,0): the heteroscedastic members read as the others
    Cells h = d;
    h.s2(1, 1) = h.s2(0, 0);
    EXPECT_DOUBLE_EQ(liktyperddh_(h.y, h.X, h.W, h.V, h.b, h.s2, p),
                     liktyperdd_(h.y, h.X, h.W, h.V, h.b, h.s2, p));
    EXPECT_DOUBLE_EQ(likttyperddh_(h.y, h.X, h.W, h.V, h.b, h.s2, p, 6.0),
                     likttyperdd_(h.y, h.X, h.W, h.V, h.b, h.s2, p, 6.0));

    // an empty cell adds 0; larger fields are read at the four positions only
    Cells e = d;
    e.y(1, 0) = vec();
    e.W(1, 0) = mat(0, 2);
    e.to_r();
    Cells big;
    big.y.set_size(3, 3);
    big.X.set_size(3, 3);
    big.W.set_size(3, 3);
    big.V.set_size(3, 3);
    big.b.set_size(3, 3);
    big.s2.set_size(3, 3);
    for (arma::uword r = 0; r < 3; ++r)
        for (arma::uword c = 0; c < 3; ++c) {
            const bool in = r < 2 && c < 2;
            big.y(r, c) = in ? e.y(r, c) : vec{1e6};
            big.X(r, c) = in ? e.X(r, c) : mat(1, 7, arma::fill::ones);
            big.W(r, c) = in ? e.W(r, c) : mat();
            big.V(r, c) = in ? e.V(r, c) : mat();
            big.b(r, c) = in ? e.b(r, c) : vec();
            big.s2(r, c) = in ? e.s2(r, c) : -1.0;
        }
    for (const std::string m : members) {
        const double got = e.member(m, p, 6.0);
        expect_rel(got, reference(m, "mix", 6.0), 1e-12, "empty cell (1,0) " + m);
        EXPECT_EQ(big.member(m, p, 6.0), got) << m;
    }
}

TEST(ThreeTypeLik, Errors) {
    const Cells d;
    const vec p{0.5, 0.3, 0.2};
    // a 1 x 2 field has no row 1
    field<vec> y12(1, 2);
    y12(0, 0) = d.y(0, 0);
    y12(0, 1) = d.y(0, 1);
    const std::string field_oob = "field::operator(): index out of bounds";
    EXPECT_ERROR(liktype_(y12, d.X, d.W, d.b, d.s2, p), std::out_of_range, field_oob);
    EXPECT_ERROR(liktyperdd_(y12, d.X, d.W, d.V, d.b, d.s2, p), std::out_of_range, field_oob);
    EXPECT_ERROR(likttyperddh_(d.y, d.X, d.W, d.V, d.b, field<double>(2, 1), p, 5.0),
                 std::out_of_range, field_oob);

    // p_2 is first read in cell (0,1)
    const vec p2{0.5, 0.3};
    const std::string mat_oob = "Mat::operator(): index out of bounds";
    EXPECT_ERROR(liktype_(d.y, d.X, d.W, d.b, d.s2, p2), std::out_of_range, mat_oob);
    EXPECT_ERROR(liktyperddr_(d.y, d.X, d.W, d.beta, d.s2, p2), std::out_of_range, mat_oob);
    EXPECT_ERROR(likttyperdd_(d.y, d.X, d.W, d.V, d.b, d.s2, p2, 5.0), std::out_of_range, mat_oob);

    // sizes: coefficients against the design, responses against its rows
    EXPECT_ERROR(liktyperddr_(d.y, d.X, d.W, vec{1.0, 2.0, 3.0}, d.s2, p), std::logic_error,
                 "matrix multiplication: incompatible matrix dimensions: 4x2 and 3x1");
    Cells s = d;
    s.y(1, 1) = vec{1.0, 2.0};
    EXPECT_ERROR(liktyperddh_(s.y, s.X, s.W, s.V, s.b, s.s2, p), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 2x1 and 4x1");
    EXPECT_ERROR(likttyperddh_(s.y, s.X, s.W, s.V, s.b, s.s2, p, 5.0), std::logic_error,
                 "subtraction: incompatible matrix dimensions: 2x1 and 4x1");
}
