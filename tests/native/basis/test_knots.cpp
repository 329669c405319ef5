#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "basis/basis.h"
#include "rsession.h"

namespace {

arma::vec seqby(double from, double to, double by) {
    return arma::regspace<arma::vec>(0, std::round((to - from) / by)) * by + from;
}

arma::vec join(std::initializer_list<arma::vec> parts) {
    arma::vec out;
    for (const arma::vec& p : parts) out = arma::join_cols(out, p);
    return out;
}

}  // namespace

TEST(KnotGrid, WorkedCases) {
    struct Case {
        const char* what;
        arma::vec x;
        double a, b;
        int n, c;
        arma::vec want;
    };
    const Case cases[] = {
        {"even data give the nominal grid", seqby(0, 1, 0.01), 0, 1, 5, 1,
         {0, 0.25, 0.5, 0.75, 1}},
        {"empty stretches are skipped", join({seqby(0.1, 1.9, 0.2), seqby(4.1, 5.9, 0.2), {6}}),
         0, 6, 7, 1, {0, 1, 2, 5, 6}},
        {"a stretch with c observations moves its knot c + 1 places on",
         join({{0, 0.25, 0.5, 0.75, 1.5}, seqby(2.25, 5, 0.25)}), 0, 5, 6, 1,
         {0, 1, 2.5, 3.5, 4.5, 5}},
        {"the same data with c = 2", join({{0, 0.25, 0.5, 0.75, 1.5}, seqby(2.25, 5, 0.25)}),
         0, 5, 6, 2, {0, 1, 2.75, 3.75, 5}},
        {"a thin last stretch: b replaces the last knot", join({seqby(0, 2.75, 0.25), {4}}), 0,
         4, 5, 1, {0, 1, 2, 4}},
        {"a moved knot past the data goes onto the largest observation",
         {0, 0.2, 0.4, 0.6, 0.8, 1.5, 5}, 0, 5, 6, 1, {0, 1, 5}},
        {"copies of the last knot count again", {0, 0.5, 1, 1, 2.5, 3}, 0, 3, 4, 1,
         {0, 1, 2, 3}},
        {"without the copies the stretch is thin", {0, 0.5, 1, 2.5, 3}, 0, 3, 4, 1, {0, 1, 3}},
        {"data in any order", {3, 0.5, 2.5, 0, 1, 1}, 0, 3, 4, 1, {0, 1, 2, 3}},
        {"b beyond the data: the thin last stretch stops the loop",
         {0, 0.2, 0.4, 0.6, 0.8, 1.5}, 0, 5, 6, 1, {0, 1, 5}},
        {"a single observation", {3}, 3, 3, 10, 1, {3}},
        {"every grid point is a knot for a negative minimum count", {0.5}, 0, 1, 3, -1,
         {0, 0.5, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const arma::vec t = seqa1mixed0_(k.x, k.a, k.b, k.n, k.c);
        ASSERT_EQ(t.n_elem, k.want.n_elem) << t.t();
        EXPECT_TRUE(arma::approx_equal(t, k.want, "absdiff", 1e-12)) << t.t();
    }
}

TEST(KnotGrid, GridsOfDataAreIncreasingAndEndAtTheRange) {
    const char* data[] = {"set.seed(11); runif(300)", "set.seed(12); rexp(150)",
                          "set.seed(13); round(rnorm(400), 1)",
                          "set.seed(14); sample(c(0, 1, 2), 60, replace = TRUE)",
                          "set.seed(15); c(rnorm(200), 25)"};
    for (const char* r : data) {
        const arma::vec x = rtest::vec(r);
        for (int n : {2, 5, 12, 40}) {
            SCOPED_TRACE(std::string(r) + ", n = " + std::to_string(n));
            const arma::vec t = seqa1mixed0_(x, x.min(), x.max(), n, 1);
            EXPECT_EQ(t(0), x.min());
            EXPECT_EQ(t(t.n_elem - 1), x.max());
            EXPECT_LE(t.n_elem, static_cast<arma::uword>(n));
            EXPECT_TRUE(arma::all(arma::diff(t) > 0)) << t.t();
        }
    }
    // three distinct values cannot carry twelve knots
    const arma::vec x = rtest::vec("set.seed(14); sample(c(0, 1, 2), 60, replace = TRUE)");
    EXPECT_LT(seqa1mixed0_(x, 0, 2, 12, 1).n_elem, 12u);
    // the nominal grid in full for evenly spread data
    const arma::vec even = arma::linspace(0, 1, 1001);
    const arma::vec t = seqa1mixed0_(even, 0, 1, 11, 1);
    ASSERT_EQ(t.n_elem, 11u);
    EXPECT_TRUE(arma::approx_equal(t, rtest::vec("seq(0, 1, length.out = 11)"), "absdiff", 1e-12));
}

TEST(KnotGrid, Failures) {
    const arma::vec x = {0, 1, 2};
    for (int n : {1, 0, -3}) {
        try {
            seqa1mixed0_(x, 0, 2, n, 1);
            ADD_FAILURE() << "no error for n = " << n;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Mat::operator(): index out of bounds");
        }
    }
    try {
        seqa1mixed0_(arma::vec{0, std::numeric_limits<double>::quiet_NaN(), 2}, 0, 2, 4, 1);
        ADD_FAILURE() << "no error for NaN data";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "sort(): detected NaN");
    }
}
