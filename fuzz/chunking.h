#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

/// Arbitrary chunkings of a byte stream, drawn from the stream's own bytes, so the seeds stay
/// plain streams of the real format and every input still has its own cuts.
namespace velmora::fuzz {

/// A generator seeded by the bytes (FNV-1a).
inline std::mt19937_64 generatorFor(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return std::mt19937_64(hash);
}

/// `bytes` cut into pieces of 0 to `longest` bytes (empty reads happen too), in order.
inline std::vector<std::string_view> chunksOf(std::string_view bytes, std::mt19937_64 &random, std::size_t longest)
{
    std::vector<std::string_view> chunks;
    std::uniform_int_distribution<std::size_t> length(0, longest);
    while (!bytes.empty()) {
        const std::size_t n = std::min(length(random), bytes.size());
        chunks.push_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return chunks;
}

} // namespace velmora::fuzz
