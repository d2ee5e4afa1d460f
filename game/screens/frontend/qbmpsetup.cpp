/*
 * Builds the local player's character from its record and the store's settings, then picks the
 * context that follows. The store arrives by value, so each path either moves it into the new
 * context or deletes it on return. createCharacter only reads the store;
 * vlGuiStartMultiplayerSetUp puts the finished character into the store's cast before the store
 * moves on. Leaving closes the session before the next context is made.
 */
#include "game/screens/frontend/qbmpsetup.hpp"

#include "game/screens/campaign/qbmpcharactermenucontext.hpp"
#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "network/network.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <string>

namespace
{
// Points for a temporary pot, so the free steps are not charged to the character's own.
constexpr std::int32_t freeStepsFunds = 99'999'999;
constexpr std::uint32_t fixedStatistics = 0;
constexpr std::uint32_t boughtStatistics = 1;
// A value of magicItemsType, unlike the two above, which are values of statisticsAndTalisman.
constexpr std::uint32_t inCharacter = 2;

std::unique_ptr<VLLogCharacterData> createCharacter(const VLGuiMultiplayerDataStore& store,
                                                    const VLGuiMultiplayerPlayerData& record)
{
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    const string& className = general.wizardName(record.wizardMesh).name();
    auto pCharacter = std::make_unique<VLLogCharacterData>(
        VLLogCharacterLabel(raceShortName(static_cast<VLPhysRace>(record.race)), className));

    // Any value but 0 takes this branch; the caller has already turned away everything except 0
    // and 1.
    if (store.statisticsAndTalisman() != fixedStatistics)
    {
        if (store.magicItemsType() != inCharacter)
        {
            const std::int32_t steps = general.freeTalismanIncrements();
            VLLogExperiencePot funds(freeStepsFunds);
            // A step beyond the statistic's maximum would overfill the talisman banks.
            for (std::int32_t i = 0; i < steps && pCharacter->canBuyUpgrade(TALISMANS, funds); ++i)
                pCharacter->buyUpgrade(TALISMANS, funds);
            // The free steps cost the player nothing: none may be given back into the pot.
            pCharacter->commitStatistics();
            // The limit never falls below the number of free steps: with 4 free steps, a setting
            // of 2 gives 4 and a setting of 6 gives 6.
            pCharacter->setUpgradeLimit(TALISMANS, std::max(steps, std::int32_t(store.magicItems())));
        }
        // Outside the inner condition, so the experience is given with every type of magic items.
        pCharacter->experiencePot().setPoints(std::int32_t(store.xps()));
    }
    else
    {
        pCharacter->setControlLimit(std::int32_t(store.controlLimit()));
        pCharacter->setMaxMana(std::int32_t(store.wizardMaxMana()));
        pCharacter->setMaxHitPoints(std::int32_t(store.wizardMaxHitPoints()));
        // The three counts become one total: 2 chaos, 1 neutral and 3 law give 6.
        pCharacter->setTalismanCount(
            std::int32_t(store.chaosTalismanCount() + store.neutralTalismanCount() + store.lawTalismanCount()));
    }

    VLLogGameData gameData;
    store.fillGameData(&gameData);
    constexpr bool ingredientsIntoTalismans = false;
    // Made last because the character is passed in, and by now its statistics and limits are set.
    // The release leaves the portmanteau to the character.
    pCharacter->setPortmanteau(
        VLLogScenario::createStartingPortmanteau(className, gameData, ingredientsIntoTalismans, *pCharacter).release());
    return pCharacter;
}
} // namespace

double vlGuiSelectionSeconds(const VLGuiMultiplayerDataStore& store)
{
    // The store keeps minutes, so 1.5 gives 90 seconds.
    return store.selectionTime() * 60.0;
}

GuiContext* vlGuiStartMultiplayerSetUp(std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
{
    // This reference and the iterator below point into the store, so neither may be used once
    // pStore has been moved.
    const auto& players = pStore->players();
    const auto found = players.find(NetNetwork::instance().localPlayerId());
    if (found == players.end())
    {
        utlReportInformation("Multiplayer set-up: no record of the local player; leaving the session");
        return vlGuiLeaveMultiplayerSession(std::move(pStore));
    }
    const std::uint32_t statistics = pStore->statisticsAndTalisman();
    // Checked before a character is made, so the cast is untouched when null is returned.
    if (statistics != fixedStatistics && statistics != boughtStatistics)
        return nullptr;

    std::unique_ptr<VLLogCharacterData> pCharacter = createCharacter(*pStore, found->second);
    // Taken before the release below, after which pCharacter is null.
    const VLLogCharacterLabel label = pCharacter->label();
    VLLogCastOfCharacters& cast = pStore->castOfCharacters();
    // A character of an earlier game of the session gives way to the new one.
    if (cast.contains(label))
        cast.remove(label);
    cast.add(pCharacter.release());
    cast.setPcCharacter(label);

    if (statistics == fixedStatistics)
        return new VLGuiQBMPPortmanteauContext(std::move(pStore));
    return new VLGuiQBMPCharacterMenuContext(std::move(pStore));
}

GuiContext* vlGuiLeaveMultiplayerSession(std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
{
    NetNetwork& network = NetNetwork::instance();
    // Asked before closeSession, so the answer is about the session being left.
    const bool lobbied = network.isLobbiedGame();
    network.closeSession();
    if (lobbied)
        return new VLGuiShutdownContext();
    return new VLGuiQBMPGameSelectMenuContext(std::move(pStore));
}
