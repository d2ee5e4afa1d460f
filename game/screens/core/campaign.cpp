/*
 * Holds the state a single-player game keeps between battles and writes and reads it as one body.
 * The objects live in pImpl_, and most methods hand out references or pointers into it, so what
 * they return is only good while the campaign keeps that object. startBattle builds a battle on
 * the campaign's own game data, cast and a fresh score sheet; endBattle copies its exit into the
 * campaign state and then deletes it. writeBody and readBody must go through the same items in the
 * same order, with the battle last because it is read against the cast and score sheet read before
 * it.
 */
#include "game/screens/core/campaign.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/campaignimpl.hpp"
#include "game/screens/core/impl/timedloadstep.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/scenario/entryexitportal.hpp"

#include "base/debugprint.hpp"
#include "simulation/metavariable.hpp"

#include <cassert>
#include <ostream>

VLGuiCampaign::VLGuiCampaign() : pImpl_(std::make_unique<VLGuiCampaignImpl>())
{
    pImpl_->pGameData = std::make_unique<VLLogGameData>();
    pImpl_->pCast = std::make_unique<VLLogCastOfCharacters>();
    pImpl_->pExperiencePot = std::make_unique<VLLogExperiencePot>(0);
    pImpl_->variables.add(new SimMetaVariable(releasedForSkirmishCharacterNameListVariable(), string()));
    pImpl_->variables.add(new SimMetaVariable(wantsToSpendXpsVariable(), 0));
    pImpl_->variables.add(new SimMetaVariable(wantsAutoSaveVariable(), 1));
    retryDescriptor_.setRetry(true);
}

// Leaves the game data, cast and pot unset, so gameData, castOfCharacters and experiencePot may
// not be called until readBody has succeeded. Unlike the default constructor it adds no variables
// and does not set the retry flag.
VLGuiCampaign::VLGuiCampaign(PerConstructor) : pImpl_(std::make_unique<VLGuiCampaignImpl>()) {}

// The resets spell out the order of destruction instead of leaving it to the order of the members
// in VLGuiCampaignImpl. The variables are not among them: they go last, with pImpl_ itself.
VLGuiCampaign::~VLGuiCampaign()
{
    if (retryDescriptor_.timePoint().isSet() && retryDescriptor_.fileExists())
        VLGuiSavedGameStore::instance().deleteRetry(retryDescriptor_.timePoint());
    // The battle first: it still uses the cast, the score sheet and the game data.
    VLGuiCampaignImpl& impl = *pImpl_;
    impl.pIngame.reset();
    impl.pGameData.reset();
    impl.pScoreSheet.reset();
    impl.pCast.reset();
    impl.pExperiencePot.reset();
    impl.pCampaignState.reset();
    impl.pRealms.reset();
}

// The new score sheet replaces and deletes the last battle's sheet, which is why no battle may
// still be using it. The battle is given references to the campaign's objects, not ownership.
void VLGuiCampaign::startBattle()
{
    VLGuiCampaignImpl& impl = *pImpl_;
    assert(!impl.pIngame);
    impl.pScoreSheet = std::make_unique<VLLogScoreSheet>();
    impl.pIngame = std::make_unique<VLGuiIngame>(*impl.pGameData, *impl.pCast, *impl.pScoreSheet, false);
}

// The exit is applied first because it is read from the battle that the next line deletes. The
// score sheet stays, so the results can still be read until the next startBattle.
void VLGuiCampaign::endBattle()
{
    applyBattleExit();
    pImpl_->pIngame.reset();
}

void VLGuiCampaign::applyBattleExit()
{
    const VLGuiCampaignImpl& impl = *pImpl_;
    // A battle still running, or a campaign without a state such as that of a quick battle, leaves
    // everything as it was. The battle itself is kept, so a caller can apply the exit before
    // endBattle, which then applies it again.
    if (impl.pIngame && impl.pIngame->hasEnded() && impl.pCampaignState)
        impl.pIngame->exitPortal()->applyDestinationTo(*impl.pCampaignState);
}

VLLogGameData& VLGuiCampaign::gameData() const
{
    return *pImpl_->pGameData;
}

// Assigns into the existing object instead of replacing it, so references from gameData() stay
// valid.
void VLGuiCampaign::setGameData(const VLLogGameData& data)
{
    *pImpl_->pGameData = data;
}

VLLogCastOfCharacters& VLGuiCampaign::castOfCharacters() const
{
    return *pImpl_->pCast;
}

// The old cast is deleted at once, and a running battle still uses it, so a new one belongs
// between battles. Passing the present cast again would delete the very object being kept.
void VLGuiCampaign::setCastOfCharacters(VLLogCastOfCharacters* pCast)
{
    assert(pCast != nullptr);
    pImpl_->pCast.reset(pCast);
}

bool VLGuiCampaign::hasScoreSheet() const
{
    return pImpl_->pScoreSheet != nullptr;
}

// Set from the first startBattle on, or by a read that brought a sheet, and kept after the battle
// has ended.
VLLogScoreSheet* VLGuiCampaign::scoreSheet() const
{
    return pImpl_->pScoreSheet.get();
}

VLLogExperiencePot& VLGuiCampaign::experiencePot() const
{
    return *pImpl_->pExperiencePot;
}

VLLogCampaignState* VLGuiCampaign::campaignState() const
{
    return pImpl_->pCampaignState.get();
}

VLLogWorldOfRealms* VLGuiCampaign::realms() const
{
    return pImpl_->pRealms.get();
}

VLLogRealmPortal& VLGuiCampaign::currentRealmPortal() const
{
    assert(pImpl_->pCampaignState && pImpl_->pRealms);
    return pImpl_->pCampaignState->currentRealmPortal(*pImpl_->pRealms);
}

bool VLGuiCampaign::hasIngame() const
{
    return pImpl_->pIngame != nullptr;
}

VLGuiIngame* VLGuiCampaign::ingame() const
{
    return pImpl_->pIngame.get();
}

const string& VLGuiCampaign::releasedForSkirmishCharacterNameListVariable()
{
    static const string name("ReleasedForSkirmishCharacterNameList");
    return name;
}

const string& VLGuiCampaign::wantsToSpendXpsVariable()
{
    static const string name("WantsToSpendXPS");
    return name;
}

const string& VLGuiCampaign::wantsAutoSaveVariable()
{
    static const string name("WantsAutoSave");
    return name;
}

VLGuiCampaignDescriptor& VLGuiCampaign::saveDescriptor()
{
    return saveDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::saveDescriptor() const
{
    return saveDescriptor_;
}

VLGuiCampaignDescriptor& VLGuiCampaign::retryDescriptor()
{
    return retryDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::retryDescriptor() const
{
    return retryDescriptor_;
}

VLGuiCampaignDescriptor& VLGuiCampaign::spareDescriptor()
{
    return spareDescriptor_;
}

const VLGuiCampaignDescriptor& VLGuiCampaign::spareDescriptor() const
{
    return spareDescriptor_;
}

VLGuiCampaignDescriptor VLGuiCampaign::descriptor()
{
    VLGuiCampaignDescriptor taken = retryDescriptor_;
    retryDescriptor_ = VLGuiCampaignDescriptor();
    return taken;
}

namespace
{
// Reads one owned object and deletes the one it replaces. The raw pointer starts null, so an item
// written as none leaves the owner empty.
template <class T>
void readOwned(PerIstream& in, std::unique_ptr<T>& owned)
{
    T* pRead = nullptr;
    perReadOwnedPointer(in, pRead);
    owned.reset(pRead);
}
} // namespace

void VLGuiCampaign::writeBody(PerOstream& out) const
{
    const VLGuiCampaignImpl& impl = *pImpl_;
    out << static_cast<const VLLogGameData*>(impl.pGameData.get());
    out << static_cast<const VLLogCastOfCharacters*>(impl.pCast.get());
    out << static_cast<const VLLogScoreSheet*>(impl.pScoreSheet.get());
    out << static_cast<const VLLogExperiencePot*>(impl.pExperiencePot.get());
    out << static_cast<const VLLogWorldOfRealms*>(impl.pRealms.get());
    out << static_cast<const VLLogCampaignState*>(impl.pCampaignState.get());
    out << impl.variables;
    // A battle that has ended counts as none, so a game saved after the end loads without a
    // battle.
    const bool battleInProgress = impl.pIngame && !impl.pIngame->hasEnded();
    perWriteRaw(out, battleInProgress);
    if (battleInProgress)
        VLGuiDataBase::writeGame(*impl.pIngame, out);
}

void VLGuiCampaign::readBody(PerIstream& in)
{
    VLGuiCampaignImpl& impl = *pImpl_;
    bool battleInProgress = false;
    {
        // The step lives to the closing brace, so it covers everything up to the flag and is over
        // before the battle's own reading begins.
        const VLGuiTimedLoadStep step;
        readOwned(in, impl.pGameData);
        readOwned(in, impl.pCast);
        readOwned(in, impl.pScoreSheet);
        readOwned(in, impl.pExperiencePot);
        readOwned(in, impl.pRealms);
        readOwned(in, impl.pCampaignState);
        in >> impl.variables;
        perReadRaw(in, battleInProgress);
    }
    // One check serves all the reads above; it comes before the pointers are tested so that an
    // earlier failure keeps its own message.
    if (in.failed())
        return;
    // The score sheet, realms and campaign state are left out here because a campaign may be saved
    // without them.
    if (!impl.pGameData || !impl.pCast || !impl.pExperiencePot)
    {
        in.fail("VLGuiCampaign: no game data, cast of characters or experience pot");
        return;
    }
    if (!battleInProgress)
        return;
    // The battle keeps its score on the campaign's sheet: a battle always has one.
    if (!impl.pScoreSheet)
    {
        in.fail("VLGuiCampaign: a battle without a score sheet");
        return;
    }
    VLGuiIngame* pBattle = nullptr;
    if (!VLGuiDataBase::readGame(pBattle, *impl.pCast, *impl.pScoreSheet, in))
        return;
    // From here the campaign owns the battle, unless the rest of the item fails.
    impl.pIngame.reset(pBattle);
    // A save that fails after the battle: its read deletes the battle at the item's end.
    Persistence::instance().atItemEnd(
        in,
        [](PerIstream& item, void* pContext) {
            // release gives the pointer up without deleting, since otherwise the battle would be
            // deleted twice: by the failed read and by the campaign's destructor. The context is
            // the impl, which has to live until the item's end.
            if (item.failed())
                (void)static_cast<VLGuiCampaignImpl*>(pContext)->pIngame.release();
        },
        &impl);
}

void perWrite(PerOstream& out, const VLGuiCampaign& campaign)
{
    campaign.writeBody(out);
}

void perRead(PerIstream& in, VLGuiCampaign& campaign)
{
    campaign.readBody(in);
}

// The campaign state and the realms are printed only when present, so a quick battle's campaign
// shows just the title between its two lines of stars.
std::ostream& operator<<(std::ostream& out, const VLGuiCampaign& campaign)
{
    const std::string stars(76, '*');
    out << '\n' << stars << '\n' << "VLGuiCampaign...\n\n";
    if (const VLLogCampaignState* pState = campaign.campaignState())
        out << *pState << "\n\n" << std::string(76, '-') << "\n\n";
    if (const VLLogWorldOfRealms* pRealms = campaign.realms())
        out << *pRealms << "\n\n";
    out << stars << '\n';
    return out;
}
