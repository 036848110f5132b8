#pragma once

// Shared bits of the benchmarks: timing, the result line, the cluster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

inline double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of n runs: the least disturbed by the other core's work.
inline double best(int n, const std::function<void()>& f)
{
    double b = 1e100;
    for (int i = 0; i < n; ++i)
        b = std::min(b, seconds(f));
    return b;
}

inline void report(const char* name, double ours, double reference)
{
    std::printf("bench %s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, reference, ours / reference);
    std::fflush(stdout);
}

// Connection string of a database the benchmark may fill (bench/run sets it).
inline std::string conninfo()
{
    const char* env = std::getenv("INV_BENCH_CONNINFO");
    return env ? env : "host=/tmp/inv-pg-bench port=54328 user=postgres dbname=bench";
}

} // namespace bench
