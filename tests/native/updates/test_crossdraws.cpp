#include <gtest/gtest.h>

#include "replay.h"
#include "updates/updates.h"

namespace {

// The coefficient draw from cross-products formed once is the draw from the
// data (which forms X'X / s2 anew), up to rounding, with the same normals
// and the same ordinate; and the one-pass weighted cross-products are those
// of the explicitly reweighted data.
TEST(CrossDraws, CrossProductDrawMatchesDrawFromData) {
    rtest::eval("set.seed(3); X <- cbind(1, matrix(rnorm(200 * 4), 200)); "
                "yy <- drop(X %*% (1:5)) + rnorm(200); w <- sqrt(rgamma(200, 3) / 3); "
                "A <- crossprod(matrix(rnorm(25), 5)) + diag(5)");
    const arma::mat X = rtest::mat("X"), B0inv = rtest::mat("A");
    const arma::vec y = rtest::vec("yy"), w = rtest::vec("w"), B0invb0 = B0inv * arma::vec{1, 0, -1, 2, 0.5};
    const arma::vec star = arma::linspace(0.5, 5.5, 5);

    arma::mat W(200, 6), XX;
    arma::vec Xy;
    weightedcross(X, y, w, W, XX, Xy);
    const arma::mat Xt = X.each_col() % w;
    const arma::vec yt = y % w;
    EXPECT_TRUE(close(XX, Xt.t() * Xt, 1e-11));
    EXPECT_TRUE(close(Xy, Xt.t() * yt, 1e-11));
    EXPECT_TRUE(XX.is_symmetric());

    for (const int flag : {0, 1}) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        double lncross, lndata;
        const arma::vec a = seeded(9, [&] {
            return betadrawcross(Xy, 200, XX, 5, 0.7, B0invb0, B0inv, star, flag, lncross);
        });
        const arma::vec b = seeded(9, [&] {
            arma::vec b1;
            arma::mat B1, B1inv;
            return betareggen_(yt, 200, Xt, 5, 0.7, B0invb0, B0inv, star, flag, b1, B1, B1inv,
                               lndata);
        });
        EXPECT_TRUE(close(a, b, 1e-10));
        EXPECT_NEAR(lncross, lndata, 1e-9);
        if (flag == 0) EXPECT_EQ(lncross, 0.0);
    }
}

}  // namespace
