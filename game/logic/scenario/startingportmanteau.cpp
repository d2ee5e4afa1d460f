// The first spell book of a quick battle's character: talismans by the settings, ingredients
// chosen at random into the talismans or onto the shelf.

#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/aiprofilestore.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/portmanteaudatarepository.hpp"
#include "maths/basicrandom.hpp"

#include <algorithm>
#include <array>

namespace
{
// The contents used when the wizard's class leads to none of its own.
const char* const multiplayerAIWizardContents = "multiplayer_ai_wizard";
// Start value of the search for the lowest cost; only a spell that costs less than this can be
// chosen.
constexpr std::int32_t cheapestStart = 10000;

// One generator for the whole run, made at first use. Its sequence carries on from ingredient to
// ingredient and from one spell book to the next.
MexBasicRandom& bankChoiceRandom()
{
    static MexBasicRandom random;
    return random;
}

// The first bank of the alignment; an empty portmanteau has one of each.
VLLogTalismanBank* bankOf(VLLogPortmanteau& portmanteau, Alignment alignment)
{
    for (std::size_t i = 0; i < VLLogPortmanteau::nBanks; ++i)
        if (portmanteau.talismanBank(i).alignment() == alignment)
            return &portmanteau.talismanBank(i);
    return nullptr;
}
} // namespace

std::unique_ptr<VLLogPortmanteau> VLLogScenarioImpl::createStartingPortmanteau(const string& className,
                                                                               const VLLogGameData& gameData,
                                                                               bool ingredientsIntoTalismans,
                                                                               const VLLogCharacterData& character)
{
    std::unique_ptr<VLLogPortmanteau> pPortmanteau;
    // Type 2 takes ready-made contents and ignores ingredientsIntoTalismans. Otherwise the book is
    // filled here, and it goes without talismans only when statisticsAndTalisman_ is 1 and the
    // ingredients are meant for the shelf.
    if (gameData.magicItemsType_ == 2)
        pPortmanteau = portmanteauFromProfile(className, gameData);
    else if (gameData.statisticsAndTalisman_ != 1 || ingredientsIntoTalismans)
    {
        // The talismans must come before the ingredients: chooseBankForIngredient passes over a
        // bank without an empty talisman, so in the other order no ingredient would find a place.
        pPortmanteau = talismansOnlyPortmanteau(gameData, character);
        addMagicItems(*pPortmanteau, gameData, ingredientsIntoTalismans);
    }
    else
    {
        pPortmanteau = std::make_unique<VLLogPortmanteau>();
        addMagicItems(*pPortmanteau, gameData, false);
    }
    // Applies to all three ways of filling the book, and comes after the ingredients were placed,
    // so the costs compared during placing are taken before this setting.
    if (gameData.statisticsAndTalisman_ == 1)
        pPortmanteau->setAlignmentPricing(true);
    return pPortmanteau;
}

// Looks for contents in steps: class, quick battle profile, the profile's contents name, then the
// data of that name. A step that finds nothing falls through to the shared contents, and if those
// are absent too the result is an empty book, never null.
std::unique_ptr<VLLogPortmanteau> VLLogScenarioImpl::portmanteauFromProfile(const string& className,
                                                                            const VLLogGameData& gameData)
{
    const VLPhysPortmanteauDataRepository& contents = VLPhysPortmanteauDataRepository::instance();
    const VLPhysWizardObjectData* pClass = VLPhysDataParser::instance().wizardObjectData(className);
    if (pClass && pClass->hasQuickbattleProfile())
    {
        const VLPhysAIProfile* pProfile = VLPhysAIProfileStore::instance().profile(pClass->quickbattleProfile());
        if (pProfile && !pProfile->inCharacterPortmanteau().empty())
        {
            const VLPhysPortmanteauData* pData = contents.data(pProfile->inCharacterPortmanteau());
            if (pData)
                return std::make_unique<VLLogPortmanteau>(*pData, gameData.noOfLawTalisman_,
                                                          gameData.noOfNeutralTalisman_, gameData.noOfChaosTalisman_,
                                                          gameData.magicItems_);
        }
    }
    // The shared contents are used as they stand: the talisman counts and the number of magic
    // items from the settings are passed on only with a profile's contents.
    const VLPhysPortmanteauData* pData = contents.data(multiplayerAIWizardContents);
    return pData ? std::make_unique<VLLogPortmanteau>(*pData) : std::make_unique<VLLogPortmanteau>();
}

std::unique_ptr<VLLogPortmanteau> VLLogScenarioImpl::talismansOnlyPortmanteau(const VLLogGameData& gameData,
                                                                              const VLLogCharacterData& character)
{
    auto pPortmanteau = std::make_unique<VLLogPortmanteau>();
    std::array<std::uint32_t, 3> counts{gameData.noOfLawTalisman_, gameData.noOfNeutralTalisman_,
                                        gameData.noOfChaosTalisman_};
    // With any setting but 0 the character's own talisman count replaces the three counts from the
    // game settings.
    if (gameData.statisticsAndTalisman_ != 0)
    {
        // A negative count is raised to 0 first, as the cast to unsigned would turn it into a huge
        // number.
        const auto total = static_cast<std::uint32_t>(std::max(character.talismanCount(), 0));
        const std::uint32_t share = total / 3;
        const std::uint32_t remainder = total % 3;
        // The remainder goes to law first, then to neutral, so the sum stays exact. Example: 8
        // gives share 2 and remainder 2, hence 3, 3 and 2; 7 gives 3, 2 and 2.
        counts = {share + (remainder >= 1 ? 1u : 0u), share + (remainder == 2 ? 1u : 0u), share};
    }
    const std::array<Alignment, 3> alignments{LAW, NEUTRAL, CHAOS};
    for (std::size_t i = 0; i < alignments.size(); ++i)
        if (VLLogTalismanBank* pBank = bankOf(*pPortmanteau, alignments[i]))
            addTalismans(counts[i], *pBank);
    return pPortmanteau;
}

void VLLogScenarioImpl::addTalismans(std::uint32_t count, VLLogTalismanBank& bank)
{
    // A bank holds its capacity at most: a larger count fills it.
    for (std::uint32_t i = 0; i < count && !bank.isFull(); ++i)
        bank.add(new VLLogTalisman(bank.alignment()));
}

// Picks magicItems_ ingredient names and tries to place one ingredient for each. One that finds no
// place is destroyed at the end of its round, so the book may end up with fewer than were asked
// for.
void VLLogScenarioImpl::addMagicItems(VLLogPortmanteau& portmanteau, const VLLogGameData& gameData,
                                      bool ingredientsIntoTalismans)
{
    const VLPhysIngredientDataStore& store = VLPhysIngredientDataStore::instance();
    ctl_vector<string> names;
    if (gameData.magicItemsType_ == 0)
    {
        // The seed fixes the set; name order (not the process's shuffle) fixes the order, so that
        // every player chooses the same ingredients in the same order.
        names = store.randomSelection(gameData.magicItems_, gameData.randomSeed());
        std::sort(names.begin(), names.end());
    }
    else
        names = store.randomSelection(gameData.magicItems_);
    // The order law, neutral, chaos also settles ties in chooseBankForIngredient; an alignment
    // without a bank is null here and is skipped there.
    std::array<VLLogTalismanBank*, 3> banks{bankOf(portmanteau, LAW), bankOf(portmanteau, NEUTRAL),
                                            bankOf(portmanteau, CHAOS)};
    for (const string& name : names)
    {
        auto pIngredient = std::make_unique<VLLogIngredient>(name);
        if (ingredientsIntoTalismans)
        {
            const VLPhysIngredientData* pData = store.ingredient(name);
            VLLogTalismanBank* pBank = pData ? chooseBankForIngredient(portmanteau, banks, *pData) : nullptr;
            // Ownership passes only once the bank has accepted the ingredient; releasing earlier
            // would leak a refused one. A refused ingredient is not tried on the shelf.
            if (pBank && pBank->putIngredient(pIngredient.get()))
                pIngredient.release();
        }
        else if (portmanteau.hasFreeIngredientSlot() && portmanteau.putOnShelf(pIngredient.get()))
            pIngredient.release();
    }
}

// Draws at random whether to look for the cheapest or the dearest spell, then compares what the
// ingredient's spell costs in each usable bank. Returns null when no bank qualifies, and the
// caller then drops the ingredient.
VLLogTalismanBank* VLLogScenarioImpl::chooseBankForIngredient(const VLLogPortmanteau& portmanteau,
                                                              const std::array<VLLogTalismanBank*, 3>& banks,
                                                              const VLPhysIngredientData& ingredient)
{
    // The multiplication comes first because this is integer division: a draw of half the range
    // gives 50, where dividing first would give 0.
    const int x = 100 * bankChoiceRandom().next() / MexBasicRandom::range();
    const bool cheapest = x < 50;
    std::int32_t best = cheapest ? cheapestStart : 0;
    VLLogTalismanBank* pChosen = nullptr;
    for (VLLogTalismanBank* pBank : banks)
    {
        // The spell is fetched below without a test, so the check that the ingredient has one for
        // this alignment must stay ahead of it.
        if (!pBank || !pBank->hasEmptyTalisman() || !ingredient.hasSpell(pBank->alignment()))
            continue;
        const std::int32_t cost = portmanteau.spellCost(*ingredient.spell(pBank->alignment()));
        // Both comparisons are strict, so the earlier bank keeps a tie. Example: costs of 300, 200
        // and 200 give neutral when looking for the cheapest and law when looking for the dearest.
        // In the second case a cost of 0 does not beat the start value.
        if (cheapest ? cost < best : cost > best)
        {
            best = cost;
            pChosen = pBank;
        }
    }
    return pChosen;
}
