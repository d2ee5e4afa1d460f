/*
 * Leads from the quick battle set-up to the context after it and makes the player's wizard on the
 * way. takeFromScreen keeps a copy of the screen's record, and nextContext reads that copy for
 * Proceed and Change Map, so the copy has to be taken first. On Proceed createCharacter turns the
 * record into a character, and both go to proceedContext, which picks the next context by the
 * statistics rule.
 */
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"

#include "game/screens/campaign/qbspportmanteaucontext.hpp"
#include "game/screens/campaign/qbspcharactermenucontext.hpp"
#include "game/screens/frontend/qbspchangemapmenucontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenu.hpp"
#include "game/screens/frontend/quickbattlemenucontext.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"

#include <algorithm>

namespace
{
// Fills a local pot in createCharacter that pays for the free talisman steps, apart from the
// experience points the character is given afterwards.
constexpr std::int32_t freeStepsFunds = 99'999'999;
constexpr std::int32_t configurable = 1;
constexpr std::int32_t inCharacter = 2;

// The step after the set-up, with the record and the character: with fixed statistics the
// portmanteau, else the battle's loading.
GuiContext* proceedContext(const VLGuiQBSPOptions& options, std::unique_ptr<VLLogCharacterData> pCharacter)
{
    // Any value other than 1 counts as fixed statistics, here as in createCharacter; with 1 the
    // character menu comes next.
    if (options.statisticsAndTalisman_ != configurable)
        return new VLGuiQBSPPortmanteauContext(options, std::move(pCharacter));
    return new VLGuiQBSPCharacterMenuContext(options, std::move(pCharacter));
}
} // namespace

VLGuiQBSPOptionsMenuContext::VLGuiQBSPOptionsMenuContext() : VLGuiMenuContext(std::make_unique<VLGuiQBSPOptionsMenu>())
{
}

VLGuiQBSPOptionsMenuContext::VLGuiQBSPOptionsMenuContext(const VLGuiQBSPOptions& options)
    : VLGuiMenuContext(std::make_unique<VLGuiQBSPOptionsMenu>(options))
{
}

VLGuiQBSPOptionsMenuContext::~VLGuiQBSPOptionsMenuContext() = default;

void VLGuiQBSPOptionsMenuContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    // The cast is unchecked: it holds because both constructors hand the base class a
    // VLGuiQBSPOptionsMenu.
    const auto& menu = static_cast<const VLGuiQBSPOptionsMenu&>(screen);
    // After Cancel no copy is made, and nextContext reads none on that path.
    if (menu.exitCode() != VLGuiQBSPOptionsMenu::CANCEL)
        pOptions_ = std::make_unique<VLGuiQBSPOptions>(menu.options());
}

GuiContext* VLGuiQBSPOptionsMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiQBSPOptionsMenu::PROCEED:
        return createCharacterContext();
    case VLGuiQBSPOptionsMenu::CHANGE_MAP:
    {
        // The record is passed by reference out of pOptions_, so the reset has to come after the
        // construction.
        GuiContext* pNext = new VLGuiQBSPChangeMapMenuContext(*pOptions_);
        pOptions_.reset();
        return pNext;
    }
    case VLGuiQBSPOptionsMenu::CANCEL:
        return new VLGuiQuickBattleMenuContext();
    default:
        return nullptr;
    }
}

GuiContext* VLGuiQBSPOptionsMenuContext::createCharacterContext()
{
    std::unique_ptr<VLLogCharacterData> pCharacter = createCharacter(*pOptions_);
    GuiContext* pNext = proceedContext(*pOptions_, std::move(pCharacter));
    pOptions_.reset();
    return pNext;
}

std::unique_ptr<VLLogCharacterData> VLGuiQBSPOptionsMenuContext::createCharacter(const VLGuiQBSPOptions& options)
{
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    const VLGuiQBSPSlotSelection& player = options.slots_[0];
    // Slot 0 must hold a real wizard index: the cast would turn -1 into a huge one.
    const string& className = data.wizardName(static_cast<std::size_t>(player.wizardIndex)).name();
    auto pCharacter = std::make_unique<VLLogCharacterData>(
        VLLogCharacterLabel(raceShortName(static_cast<VLPhysRace>(player.race)), className));

    if (options.statisticsAndTalisman_ == configurable)
    {
        // With items in character both the free steps and the upgrade limit are skipped; the
        // experience points are set either way.
        if (options.magicItemsType_ != inCharacter)
        {
            const std::int32_t steps = data.freeTalismanIncrements();
            VLLogExperiencePot funds(freeStepsFunds);
            // A step beyond the statistic's maximum would overfill the talisman banks.
            for (std::int32_t i = 0; i < steps && pCharacter->canBuyUpgrade(TALISMANS, funds); ++i)
                pCharacter->buyUpgrade(TALISMANS, funds);
            // The free steps cost the player nothing: none may be given back into the pot.
            pCharacter->commitStatistics();
            // The limit never falls below the free steps: with 3 steps, a magicItems_ of 2 gives 3
            // and a magicItems_ of 5 gives 5.
            pCharacter->setUpgradeLimit(TALISMANS, std::max(steps, options.magicItems_));
        }
        pCharacter->experiencePot().setPoints(options.experiencePoints_);
    }
    else
    {
        pCharacter->setControlLimit(options.controlLimit_);
        pCharacter->setMaxMana(options.manaLevel_);
        pCharacter->setMaxHitPoints(options.healthLevel_);
        // The three kinds are stored as one total: 2 chaos, 1 neutral and 3 law talismans give 6.
        pCharacter->setTalismanCount(options.noOfChaosTalisman_ + options.noOfNeutralTalisman_ +
                                     options.noOfLawTalisman_);
    }

    VLLogGameData gameData;
    options.applyToGameData(gameData);
    constexpr bool ingredientsIntoTalismans = false;
    // This comes last because the character itself is passed in and by now carries its statistics.
    // release() gives up the unique_ptr's ownership, so from here on the character has to own the
    // portmanteau.
    pCharacter->setPortmanteau(
        VLLogScenario::createStartingPortmanteau(className, gameData, ingredientsIntoTalismans, *pCharacter).release());
    return pCharacter;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPOptionsMenuContext");
    return out;
}
