#pragma once
// Timing for the benchmarks: CPU time of the calling thread (what other programs on a busy
// machine take is not counted), medians over rounds.

#include <algorithm>
#include <ctime>
#include <vector>

namespace velmora::bench {

/// CPU seconds the calling thread has used.
inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// CPU seconds the whole process has used.
inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Thread CPU seconds one call of `work` takes.
template <typename Work> double timed(Work &&work)
{
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace velmora::bench
