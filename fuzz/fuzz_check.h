#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

/// Stops the run when a property does not hold, so libFuzzer keeps the input that broke it.
/// `detail` is printed with the failed condition (cut to 200 bytes: inputs can be long).
#define FUZZ_CHECK(condition, detail)                                                                \
    do {                                                                                             \
        if (!(condition))                                                                            \
            ::velmora::fuzz::fail(#condition, (detail), __FILE__, __LINE__);                         \
    } while (false)

namespace velmora::fuzz {

[[noreturn]] inline void fail(const char *condition, std::string_view detail, const char *file, int line)
{
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n  input: %.*s%s\n", file, line, condition,
                 int(detail.size() > 200 ? 200 : detail.size()), detail.data(), detail.size() > 200 ? "..." : "");
    std::abort();
}

} // namespace velmora::fuzz
