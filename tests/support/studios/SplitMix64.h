// The generated studios' random numbers: SplitMix64 (Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators", 2014), written out here so that a seed makes the same studio with every compiler and standard
// library; the standard distributions may give other numbers from one library version to the next.
#pragma once

#include <cstdint>

namespace tarn_test::studios {

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1 (n > 0). The modulo's slight bias does not matter for drawing studios.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    // True once in `in` draws.
    bool oneIn(std::uint32_t in) { return below(in) == 0; }

private:
    std::uint64_t m_state;
};

}  // namespace tarn_test::studios
