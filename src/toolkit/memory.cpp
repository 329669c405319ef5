/*
 * Starts from the machine's physical memory and lowers that bound wherever a process limit leaves
 * less, so that the caller gets the tightest figure with the words for it. The platform is settled
 * at compile time by the two macros below. A figure that cannot be read does not stop the run:
 * unknown memory counts as infinite, unknown use as zero.
 */
#include "toolkit/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#define KV_MEMORY_WINDOWS 1
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#define KV_MEMORY_POSIX 1
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kv {

namespace {

// The machine's physical memory in bytes, +Inf where it cannot be read.
double physicalmemory() {
#if defined(KV_MEMORY_WINDOWS)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) return static_cast<double>(status.ullTotalPhys);
#elif defined(KV_MEMORY_POSIX) && defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // The factors become doubles before they are multiplied, as the product can exceed a 32-bit
    // long; sysconf's -1 for an unknown value fails the test and leads to infinity.
    if (pages > 0 && size > 0) return static_cast<double>(pages) * static_cast<double>(size);
#endif
    return HUGE_VAL;
}

#if defined(KV_MEMORY_POSIX)
// The process's current use in bytes of the field `key` of /proc/self/status
// ("VmSize", "VmData"), 0 where it cannot be read (off Linux).
double processuse(const char* key) {
#if defined(__linux__)
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    const std::size_t len = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, len) == 0 && line[len] == ':') {
            // strtod skips the blanks after the colon and stops at the unit: "VmSize: 2048 kB"
            // gives 2048, returned as 2097152 bytes.
            kb = std::strtod(line + len + 1, nullptr);
            break;
        }
    std::fclose(f);
    return 1024.0 * kb;
#else
    (void)key;
    return 0.0;
#endif
}
#endif

}  // namespace

memorybound memoryleft() {
    memorybound b{physicalmemory(), "of this machine's memory", 0.0};
#if defined(KV_MEMORY_POSIX)
    const struct {
        int resource;
        const char* use;
        const char* name;
    } limits[] = {{RLIMIT_AS, "VmSize", "address-space"}, {RLIMIT_DATA, "VmData", "data"}};
    for (const auto& l : limits) {
        struct rlimit r;
        if (getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
        // Use already above the limit leaves 0, not a negative bound.
        const double limit = static_cast<double>(r.rlim_cur),
                     left = std::max(0.0, limit - processuse(l.use));
        if (left < b.bytes)
            b = {left, "left of this process's " + std::string(l.name) + " limit", limit};
    }
#endif
    return b;
}

}  // namespace kv
