#include "game/screens/campaign/talismancount.hpp"

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "utility/textutilities.hpp"

#include <string>

namespace
{
std::size_t emptyTalismans(const VLLogTalismanBank& bank)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < bank.size(); ++i)
        n += bank.at(i).isEmpty() ? 1 : 0;
    return n;
}

std::size_t talismanCount(const VLLogPortmanteau& portmanteau)
{
    std::size_t n = 0;
    for (std::size_t b = 0; b < VLLogPortmanteau::nBanks; ++b)
        n += portmanteau.talismanBank(b).size();
    return n;
}

// The bank with the fewest talismans that is not full, the lower position first; nBanks when all
// are full.
std::size_t bankToAddTo(const VLLogPortmanteau& portmanteau)
{
    std::size_t chosen = VLLogPortmanteau::nBanks;
    for (std::size_t b = 0; b < VLLogPortmanteau::nBanks; ++b)
    {
        const VLLogTalismanBank& bank = portmanteau.talismanBank(b);
        if (!bank.isFull() && (chosen == VLLogPortmanteau::nBanks || bank.size() < portmanteau.talismanBank(chosen).size()))
            chosen = b;
    }
    return chosen;
}

// The bank scoring most, the higher position of equal scores; nBanks when every score is 0.
template <typename Score>
std::size_t bankWithMost(const VLLogPortmanteau& portmanteau, Score score)
{
    std::size_t chosen = VLLogPortmanteau::nBanks;
    std::size_t best = 0;
    for (std::size_t b = 0; b < VLLogPortmanteau::nBanks; ++b)
    {
        const std::size_t value = score(portmanteau.talismanBank(b));
        if (value > 0 && value >= best)
        {
            chosen = b;
            best = value;
        }
    }
    return chosen;
}

void removeFirstEmpty(VLLogTalismanBank& bank)
{
    for (std::size_t i = 0; i < bank.size(); ++i)
        if (bank.at(i).isEmpty())
        {
            delete bank.removeAt(i);
            return;
        }
}

void removeFirst(VLLogPortmanteau& portmanteau, VLLogTalismanBank& bank)
{
    VLLogTalisman* pTalisman = bank.removeAt(0);
    if (VLLogIngredient* pIngredient = pTalisman->takeIngredient())
    {
        if (!portmanteau.putOnShelf(pIngredient))
        {
            const std::string report = "The shelf is full: the ingredient '" + std::string(pIngredient->name().view()) +
                                       "' of a talisman taken out of the portmanteau is deleted.\n";
            utlReportInformation(report.c_str());
            delete pIngredient;
        }
    }
    delete pTalisman;
}
} // namespace

void vlGuiAdjustTalismanCount(VLLogPortmanteau& portmanteau, std::size_t count)
{
    for (std::size_t n = talismanCount(portmanteau); n < count; ++n)
    {
        const std::size_t b = bankToAddTo(portmanteau);
        if (b == VLLogPortmanteau::nBanks)
            break;
        VLLogTalismanBank& bank = portmanteau.talismanBank(b);
        bank.add(new VLLogTalisman(bank.alignment()));
    }
    for (std::size_t n = talismanCount(portmanteau); n > count; --n)
    {
        const std::size_t withEmpty = bankWithMost(portmanteau, emptyTalismans);
        if (withEmpty != VLLogPortmanteau::nBanks)
        {
            removeFirstEmpty(portmanteau.talismanBank(withEmpty));
            continue;
        }
        const std::size_t fullest = bankWithMost(portmanteau, [](const VLLogTalismanBank& bank) { return bank.size(); });
        removeFirst(portmanteau, portmanteau.talismanBank(fullest));
    }
}
