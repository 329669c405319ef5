// How much memory a run may still allocate: the machine's physical memory,
// or what the process's limits leave, whichever is smaller. This file
// includes no R header, so that the system's own headers compile alone.
#pragma once

#include <string>

namespace kv {

// The bound in bytes (+Inf where none can be read) and the words that name
// it: "of this machine's memory", or "left of this process's address-space
// limit" (or "data limit") with the limit in bytes beside it.
struct memorybound {
    double bytes;
    std::string what;
    double limit;
};

// What is read depends on the system:
// - Linux: the physical memory (sysconf), and what the address-space and
//   data limits (getrlimit) leave beside the present use that
//   /proc/self/status reports (VmSize, VmData);
// - other POSIX systems (macOS, the BSDs): the physical memory where sysconf
//   gives it, and the two limits whole, as the present use is not read;
// - Windows: the physical memory (GlobalMemoryStatusEx); it has no such
//   per-process limits.
// Elsewhere nothing is read, and the bound is +Inf.
memorybound memoryleft();

}  // namespace kv
