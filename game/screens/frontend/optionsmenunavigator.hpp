#pragma once
// VLGuiOptionsMenuNavigator: what ties the four option tabs (screen 0, sound 1, model 2, game 3)
// together. It remembers the tab last chosen for the rest of the run (the screen tab at start-up),
// keeps the pending values of the options while the player moves between the tabs, builds the
// context of the current tab, writes the values when the player accepts them or restores the
// live effects when he cancels, and builds the context that follows the option screens.
//
// The record maps an option id of VLLogOptions to its pending value: the choice number of a choice
// option, the value itself of a number option. It holds only the options of the tabs shown since
// the option screens were opened; switching tabs keeps it.
//
// Effects that apply at once go to the render device of the world's scene manager, else the
// current one; the music player of the GUI manager; the world's sound device; the simulation
// clock; the running scenario's fog-of-war handler; the particle detail level.
//
// Opened over a single-player game, it holds the campaign (and with it the paused battle) while
// the option screens are shown, and hands it to the escape menu that they return to. Opened over
// a network game, it holds the session's store and the battle, which runs on under the tabs, and
// hands them to the network game's escape menu, or to its game over menu once the battle is
// decided.

#include <cstdint>
#include <map>
#include <memory>

class GuiContext;
class VLGuiCampaign;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class RenDevice;
class VLGuiListBox;

class VLGuiOptionsMenuNavigator
{
public:
    enum Tab : int
    {
        SCREEN_TAB = 0,
        SOUND_TAB = 1,
        MODEL_TAB = 2,
        GAME_TAB = 3,
        N_TABS = 4
    };

    using Record = std::map<unsigned, std::int32_t>;

    static VLGuiOptionsMenuNavigator& instance();

    VLGuiOptionsMenuNavigator(const VLGuiOptionsMenuNavigator&) = delete;
    VLGuiOptionsMenuNavigator& operator=(const VLGuiOptionsMenuNavigator&) = delete;

    // Empties the record; the context of the remembered tab, which the caller owns.
    GuiContext* openFromMainMenu();
    // Takes ownership of the campaign; empties the record; the context of the remembered tab.
    GuiContext* openFromSinglePlayerGame(VLGuiCampaign* pCampaign);
    // Null while no single-player game is held.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Takes ownership of the store and the battle; empties the record; the context of the
    // remembered tab.
    GuiContext* openFromMultiplayerGame(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                        std::unique_ptr<VLGuiIngame> pIngame);
    // Null while no network game is held.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }
    VLGuiIngame* ingame() const { return pIngame_.get(); }
    // Lets a held network game go: the broker told that no battle runs, the battle and the store
    // deleted.
    void dropMultiplayerGame();

    int tab() const { return tab_; }
    // Tabs outside 0 to 3 are ignored.
    void setTab(int tab);
    GuiContext* createTabContext();

    Record& record() { return record_; }
    const Record& record() const { return record_; }

    // True when the record holds an option that takes effect at the next start whose pending
    // value differs from its present one.
    bool anyOptionChanged() const;
    // Every pending value into the options, which are then written to the registry.
    void writeOptions();
    // Every option of the record that takes effect at once gets its present value again.
    void applyOptions();
    // The main menu while no game is held; with a campaign, the escape menu of its kind (the quick
    // battle's unless it is a campaign's game), which takes the campaign; with a network game,
    // its escape menu while the battle is undecided, else its game over menu (the battle's mode
    // flag off); either takes the store and the battle.
    GuiContext* createReturnContext();

    // The four tabs, ids 0 to 3.
    static void fillTabList(VLGuiListBox& listBox);

    static bool isChoiceOption(int id);
    static bool takesEffectAtNextStart(int id);
    // The option's present value: its choice number or its number.
    static std::int32_t presentValue(int id);

    // The device the options act on: null when there is none.
    static RenDevice* renderDevice();
    static bool supportsGamma();
    // The device's light limit: 0 for none.
    static std::uint32_t deviceLightLimit();
    // The value lowered to the device's light limit when there is one.
    static std::int32_t withinLightLimit(std::int32_t lights);

    // The live effects, for the tabs and applyOptions alike.
    static void applyGamma(std::int32_t gammaTimes1000);
    static void applyTrue3d(std::int32_t value);
    static void applyMusicVolume(std::int32_t volumeTimes1000);
    static void applySoundFxVolume(std::int32_t volumeTimes1000);
    static void applyGameSpeed(std::int32_t rateTimes1000);
    static void applyFogInterval(std::int32_t milliseconds);
    static void applyMaxLights(std::int32_t lights);
    static void applyParticles(std::int32_t level);

private:
    VLGuiOptionsMenuNavigator();
    ~VLGuiOptionsMenuNavigator();

    std::unique_ptr<VLGuiCampaign> pCampaign_;
    // The battle goes before the store.
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
    Record record_;
    int tab_ = SCREEN_TAB;
};
