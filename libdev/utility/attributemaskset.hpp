#pragma once

// Up to 32 attribute names bound to the bits of one 32-bit mask: bit i stands for the name in
// slot i. Names compare exactly (the attribute list is read in lower case).

#include "containers/string.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

class UtlAttributeMaskSetImpl;

class UtlAttributeMaskSet
{
public:
    using Mask = std::uint32_t;

    UtlAttributeMaskSet();
    ~UtlAttributeMaskSet();

    UtlAttributeMaskSet(const UtlAttributeMaskSet&) = delete;
    UtlAttributeMaskSet& operator=(const UtlAttributeMaskSet&) = delete;

    static constexpr std::size_t maxAttributes() { return 32; }

    // Puts a copy of the name into slot index (0 to 31).
    void define(std::string_view name, std::size_t index);

    bool isNameDefined(std::string_view name) const;
    bool isIndexUsed(std::size_t index) const;

    // The bit of the first slot holding the name; 0 when none does.
    Mask mask(std::string_view name) const;
    // The first slot holding the name; `maxAttributes` when none does.
    std::size_t index(std::string_view name) const;

    std::size_t nAttributes() const;
    // The name of the n-th defined slot, counting defined slots only, in index order.
    const string& attributeName(std::size_t n) const;
    // Appends the names of the defined slots whose bits are set, in index order, blank-separated.
    void names(Mask mask, string& text) const;

    friend std::ostream& operator<<(std::ostream& out, const UtlAttributeMaskSet& set);

private:
    UtlAttributeMaskSetImpl* pImpl_;
};
