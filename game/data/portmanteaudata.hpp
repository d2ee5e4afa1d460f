#pragma once
// One named starting content of a portmanteau (a character's spell book): an ingredient shelf
// and three talisman banks (0 left, 1 central, 2 right), each of one alignment, listing the
// ingredients of its talismans and a number of empty talismans to add after them; and the law,
// neutral and chaos weights by which the portmanteau's spell costs are scaled.

#include "containers/string.hpp"
#include "game/data/enumerations.hpp"

#include <cstdint>
#include <iosfwd>

class UtlLineTokeniser;
class VLPhysPortmanteauDataImpl;

class VLPhysPortmanteauData
{
public:
    // A randomised entry's contents are dealt into banks of this many names.
    static constexpr int bankCapacity = 6;
    static constexpr int nBanks = 3;

    // Empty lists; banks left CHAOS, central NEUTRAL, right LAW; weights 1.0 each.
    VLPhysPortmanteauData();
    ~VLPhysPortmanteauData();

    VLPhysPortmanteauData(const VLPhysPortmanteauData&) = delete;
    VLPhysPortmanteauData& operator=(const VLPhysPortmanteauData&) = delete;

    // Reads the entry's brace block; the tokeniser's current line is the "Portmanteau" line,
    // and is left on the block's last line read. A randomised entry is dealt when the block
    // ends, whether it was read to its end or not. False when the block is faulty.
    bool read(UtlLineTokeniser& tokeniser);

    int shelfCount() const;
    const string& shelfItem(int index) const;
    int bankCount(int bank) const;
    const string& bankItem(int bank, int index) const;
    std::int32_t emptyTalismans(int bank) const;
    Alignment bankAlignment(int bank) const;
    bool isRandomised() const;
    // Law (0), neutral (1) or chaos (2).
    float alignmentWeight(int index) const;

    bool isBankFull(int bank) const;
    bool anyBankNotFull() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysPortmanteauData& data);

private:
    VLPhysPortmanteauDataImpl* pImpl_;
};
