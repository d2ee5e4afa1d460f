/*
 * Fills a table from one seed, stirs it, then changes one entry for each number drawn. Callers
 * share a single table, so each draw shifts what the next caller gets.
 */
#include "utility/subtractiverandom.hpp"

#include <array>
#include <cstddef>

namespace
{
class SubtractiveTable
{
public:
    explicit SubtractiveTable(std::uint32_t seed)
    {
        std::uint32_t k = 1;
        table_[54] = seed;
        for (std::size_t i = 0; i < 54; ++i)
        {
            // 21 and 55 share no factor, so the steps reach each of entries 0 to 53 once: 20, 41,
            // 7 and so on. Entry 54 already holds the seed.
            const std::size_t ii = (21 * (i + 1) % 55) - 1;
            table_[ii] = k;
            k = seed - k;
            seed = table_[ii];
        }
        for (int loop = 0; loop < 4; ++loop)
            for (std::size_t i = 0; i < 55; ++i)
                table_[i] = table_[i] - table_[(1 + i + 30) % 55];
    }

    std::uint32_t next(std::uint32_t bound)
    {
        first_ = (first_ + 1) % 55;
        second_ = (second_ + 1) % 55;
        // Unsigned subtraction wraps modulo 2^32. The first draw uses entries 1 and 32.
        table_[first_] = table_[first_] - table_[second_];
        return table_[first_] % bound;
    }

private:
    std::array<std::uint32_t, 55> table_{};
    std::size_t first_ = 0;
    std::size_t second_ = 31;
};
} // namespace

std::uint32_t subtractiveRandom(std::uint32_t bound)
{
    static SubtractiveTable table(161803398u);
    return table.next(bound);
}
