#pragma once

#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "containers/countedptr.hpp"
#include "render/colour.hpp"
#include "simulation/discreteevent.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <memory>

class LevelInGame;
class LevelTerrainQuery;
class SndSourceManager;
class VLGuiDialogData;
class VLGuiIngame;
class VLGuiIngameOverlay;
class VLGuiIngameScaffold;
class VLGuiMultiplayerDataStore;
class VLLogCastOfCharacters;
class VLLogEntryExitPortal;
class VLLogScoreSheet;
class SimDiscreteEvent;
class W4dSimpleEnvironment;

class VLGuiIngameImpl : public VLLogScenarioActorObserver,
                        public VLLogWorldObjectsStoreObserver,
                        public VLGuiMultiplayerListener
{
public:
    VLGuiIngameImpl(VLGuiIngame& owner, const VLLogGameData& gameData, VLLogCastOfCharacters& cast,
                    VLLogScoreSheet& sheet);
    ~VLGuiIngameImpl() override;

    // The actors' and objects' cursor targets come with their own classes; a portal that the
    // local wizard leaves through ends the battle after its delay.
    void actorAdded(VLLogActor* pActor) override;
    void actorRemoved(VLLogActor* pActor) override;
    void actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double seconds) override;
    void objectAdded(VLLogHandHeldObject* pObject) override;
    void objectRemoved(VLLogHandHeldObject* pObject) override;
    void corpseAdded(VLLogCorpse* pCorpse) override;
    void corpseRemoved(VLLogCorpse* pCorpse) override;

    // The session through the store's broker (a multiplayer battle only): a departing player's
    // notice in the overlay's messages, the session lost raised, the gooey blobs of races 1 to 8
    // gone when the host migrates.
    void listenTo(VLGuiMultiplayerDataStore& store);
    void stopListening();
    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override;
    void hostMigrated() override;
    void gameStarting() override {}

    // The build's steps; false when the scenario did not load.
    bool build(bool restoring);
    void buildPlanet();
    void buildEnvironment();
    void setSimulationRate();
    bool loadScenario();
    void readConditions();
    void diagnostics() const;
    void placeCameraInItsDomain() const;
    void followPause();

    VLGuiIngame* pOwner;
    std::unique_ptr<VLGuiIngameOverlay> pOverlay;
    std::unique_ptr<VLGuiIngameScaffold> pScaffold;
    std::unique_ptr<LevelInGame> pLevel;
    std::unique_ptr<LevelTerrainQuery> pTerrainQuery;
    W4dSimpleEnvironment* pEnvironment = nullptr;
    // The scene manager's background once the environment was read.
    RenColour background;
    bool hasBackground = false;
    VLLogGameData gameData;
    VLLogCastOfCharacters* pCast;
    VLLogScoreSheet* pSheet;
    bool mainMenuRequest = false;
    bool quickSaveRequest = false;
    bool quickLoadRequest = false;
    bool paused = false;
    bool escapeMenuRequest = false;
    bool diplomacyRequest = false;
    bool chatRequest = false;
    std::int32_t chatMode = 1;
    bool modeFlag = true;
    bool localWizardDead = false;
    const VLGuiDialogData* pOverlayDialog = nullptr;
    ctl_vector<std::int32_t> respawns;
    SysPathName scrollToDisplay;
    bool scrollPending = false;
    VLLogEntryExitPortal* pExitPortal = nullptr;
    bool leftViaPortal = false;
    bool portmanteauRequest = false;
    bool sessionIsLost = false;
    std::unique_ptr<SndSourceManager> pLevelSounds;
    // Null outside multiplayer.
    VLGuiMultiplayerDataStore* pStore = nullptr;
    bool observing = false;
    // Held to be forgotten at teardown.
    CtlCountedPtr<SimDiscreteEvent> pPortalEvent;
    // The conversation to play next.
    std::unique_ptr<VLGuiConversationDescriptorI> pPendingConversation;
    bool conversationPending = false;
};
