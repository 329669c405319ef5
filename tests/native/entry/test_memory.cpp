#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

#include "close.h"
#include "expect_error.h"
#include "entry/args.h"
#include "rdata/rdata.h"
#include "toolkit/sweeps.h"

// The estimate of a fit's peak is built from its parts: the draws rows of
// the model held once, and the largest transient beside them.
TEST(FitMemory, GrowsWithTheDrawsRowsOfTheModel) {
    const int m = 500000;
    const arma::uword k = 14, J = 3;
    const double R = 32.0 * 1048576.0;  // R's working memory
    const double probit = kv::fitmemory(m, k, 0, J), gaussian = kv::fitmemory(m, k, 1, J),
                 dpm = kv::fitmemory(m, k, k, J);
    // one more row of draws is 8 bytes a sweep, and as much of R's garbage
    EXPECT_SAME(gaussian - probit, 16.0 * m);
    EXPECT_SAME(dpm - gaussian, 16.0 * m * (k - 1));
    EXPECT_SAME(kv::fitmemory(m, k + 10, 1, J) - gaussian, 16.0 * m * 10);
    // a small design: coda's fit of one chain is the transient
    EXPECT_SAME(gaussian, 16.0 * m * (k + 1 + J) + kv::ineffmemory(m) + R);
    // a wide one: the largest table's copies
    const arma::uword wide = 400;
    EXPECT_SAME(kv::fitmemory(m, wide, wide, J), 8.0 * m * (2 * (2 * wide + J) + 2 * wide) + R);
    // many smoothing blocks: the sampler's chains of their posterior pairs
    EXPECT_SAME(kv::fitmemory(m, 20, 1, 300), 8.0 * m * (2 * (21 + 300) + 3 * 300 + 10) + R);
    // proportional to the run length where coda's lag count stays put
    EXPECT_SAME(kv::fitmemory(2 * m, wide, wide, J) - R,
                2.0 * (kv::fitmemory(m, wide, wide, J) - R));
}

TEST(FitMemory, CodaFitHoldsTheEmbeddingOfItsLargestOrder) {
    // effectiveSize's autoregression tries up to floor(10 log10 G) lags
    for (double G : {1e3, 1e5, 5e5, 2e6}) {
        const double lags = std::floor(10.0 * std::log10(G));
        EXPECT_SAME(kv::ineffmemory(G), G * (270.0 + 23.5 * lags)) << G;
    }
    EXPECT_SAME(kv::ineffmemory(5.0), 5.0 * (270.0 + 23.5 * 4.0));  // at most G - 1 lags
    EXPECT_GT(kv::ineffmemory(2e6) / 2e6, kv::ineffmemory(1e5) / 1e5);
}

namespace {

// Runs f with the soft address-space limit at `bytes` beyond the present
// use, and restores the limit.
template <class F>
void underaddresslimit(double bytes, F f) {
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    std::FILE* s = std::fopen("/proc/self/status", "r");
    ASSERT_NE(s, nullptr);
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, s))
        if (std::string(line).rfind("VmSize:", 0) == 0) kb = std::strtod(line + 7, nullptr);
    std::fclose(s);
    struct rlimit r = old;
    r.rlim_cur = static_cast<rlim_t>(1024.0 * kb + bytes);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &r), 0);
    f();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
}

}  // namespace

TEST(FitMemory, RefusedUnderTheAddressSpaceLimitWithTheFigures) {
    underaddresslimit(2.0 * 1073741824.0, [] {
        // 3 GiB against the about 2 GiB left
        const std::string msg = thrown([] {
            kv::checkdrawmemory("m (argument 17)", 1000000, 3.0 * 1073741824.0, 20.0);
        });
        EXPECT_EQ(msg.rfind("m (argument 17) = 1000000 kept sweeps: the draws and their "
                            "summaries need 3 GiB, more than the ",
                            0),
                  0u)
            << msg;
        EXPECT_NE(msg.find(" GiB left of this process's address-space limit ("), std::string::npos)
            << msg;
        EXPECT_NO_THROW(kv::checkdrawmemory("m", 1000000, 1073741824.0, 20.0));
    });
    // without a limit the machine's memory bounds it
    const std::string machine = thrown([] { kv::checkdrawmemory("m", 1000, 1e30, 20.0); });
    EXPECT_EQ(machine.rfind("m = 1000 kept sweeps: the draws and their summaries need "
                            "9.31e+20 GiB, more than the ",
                            0),
              0u)
        << machine;
    EXPECT_NE(machine.find(" GiB of this machine's memory"), std::string::npos) << machine;
}
