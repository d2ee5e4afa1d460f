// A network quick battle of two processes of the game's own application on 127.0.0.1, host and
// joiner, from the main menu through the connection, game selection and lobby screens, the
// portmanteau and the load, a timed battle of one real minute, to both game over menus and back
// to the shutdown, each driven through its window as a player drives it. Each side runs its own
// script on its own game root, settings and data folders; the two meet only through the session
// and the test's meeting files. Each side writes what its game over menu and world held; the test
// compares them. Pictures: <test folder>/<side>/NN_<side>_<step>.png.

#include "game/app/gameapp.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/tests/road.hpp"
#include "game/screens/core/tests/roadbattle.hpp"
#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/loadingscreenplayerslot.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenu.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenu.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"
#include "game/screens/frontend/qbmpplayerslot.hpp"
#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"
#include "game/screens/ingame/scannermap.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "gui/context.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"
#include "system/registry.hpp"

#include "libdev/render/tests/readback.hpp"
#include "platform/gfx/pngfile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using roadtest::actorsOf;
using roadtest::listEntrySpot;
using roadtest::positionOf;
using roadtest::Spot;
using roadtest::text;
using roadtest::wizardOf;

namespace
{
constexpr const char* sideVariable = "VL2_MP_ROAD_SIDE";
// Each wait is bounded by the frames this side runs meanwhile; its seconds are a ceiling against a
// hang only, which a machine that runs the frames does not reach.
constexpr double hangSeconds = 400.0;
// A wait on the other side or on the session.
constexpr int waitFrameBound = 6000;
// A wait in the battle.
constexpr int orderFrames = 900;
// The battle's minute runs in real time: at the fastest frame rate, and what a loaded machine adds.
constexpr int battleFrames = 30000;
// Returns to the battle after a fall: a slow machine's returns take longer, so that its wizard may
// fall more often within the minute than a fast one's.
constexpr int battleReturns = 8;

// Window points of the menus' buttons (tools/gui/frontend.py, multiplayer.py, quickbattle.py):
// a point of each button's plate beside its caption.
constexpr Spot QUICK_BATTLE{220, 288}, QUIT{220, 396}, YES{190, 292};
constexpr Spot MULTIPLAYER{150, 234}, QUICK_BATTLE_BACK{150, 360};
constexpr Spot NAME_BOX{230, 136}, CONNECTION_OK{70, 410}, CONNECTION_BACK{330, 410};
constexpr Spot LIST_GAMES{420, 180}, JOIN{420, 234}, CREATE{420, 288}, SELECTION_BACK{420, 396};
constexpr Spot GAME_NAME_BOX{320, 234}, CREATE_OK{200, 290}, HOST_BOX{320, 214};
constexpr Spot LOBBY_PROCEED{470, 218};
constexpr Spot PORTMANTEAU_PROCEED{575, 450}, GAME_OVER_EXIT{90, 456}, GAME_OVER_RETURN{240, 456};
// Clear of every button: where the pointer rests for a picture.
constexpr Spot ASIDE{630, 240};

// A slot's race ring: the annulus of radii 22 and 32 about the portrait's centre.
Spot ringOf(int slot)
{
    constexpr int columns[] = {50, 150, 250, 350};
    constexpr int rows[] = {425, 290};
    return {columns[slot % 4] + 27, 480 - rows[slot / 4]};
}

bool has(const string& s, std::string_view part)
{
    return s.view().find(part) != std::string_view::npos;
}

// A list entry's text without the plain-text marks.
std::string plain(const string& s)
{
    std::string_view view = s.view();
    if (view.size() >= 2 && view.front() == GuiW4dText::PLAIN_BEGIN && view.back() == GuiW4dText::PLAIN_END)
        view = view.substr(1, view.size() - 2);
    return std::string(view);
}

// The text without plain-text marks and "<colour:...>" tags.
std::string withoutMarkup(const std::string& shown)
{
    std::string bare;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i] == GuiW4dText::PLAIN_BEGIN || shown[i] == GuiW4dText::PLAIN_END)
            continue;
        if (shown.compare(i, 8, "<colour:") == 0)
            if (const std::size_t end = shown.find('>', i); end != std::string::npos)
            {
                i = end;
                continue;
            }
        bare += shown[i];
    }
    return bare;
}

// Written whole: the other side reads it once the file is there.
void writeMeeting(const std::string& name, const std::string& contents)
{
    const fs::path file = testsupport::meetingFile(name);
    testsupport::writeFile(file.string() + ".part", contents);
    fs::rename(file.string() + ".part", file);
}

std::string readMeeting(const std::string& name)
{
    return testsupport::readFile(testsupport::meetingFile(name));
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A copy of the build's game root with a skirmish game time of one minute at the least and by
// default and no fixed game port; the settings read from the loose files.
void makeGameRoot(const fs::path& root)
{
    fs::copy(testsupport::gameRootDir(), root, fs::copy_options::recursive);
    const fs::path parameters = root / "data/parmdata.dat";
    fs::permissions(parameters, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    std::istringstream in(testsupport::readFile(parameters));
    std::string edited;
    int changed = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("game_time ", 0) == 0)
        {
            line = "game_time 1 60 1";
            ++changed;
        }
        // The data's fixed game port is shared by every copy of the game on this machine; port 0
        // hosts on the first free port of this test's own range.
        if (line.rfind("port ", 0) == 0)
        {
            line = "port 0";
            ++changed;
        }
        edited += line + '\n';
    }
    ASSERT_EQ(changed, 2) << "one game_time and one port line in " << parameters;
    testsupport::writeFile(parameters, edited);
}

// One side of the battle: its script, with a log of its contexts and waits in wall time, the
// phases' wall times, and what its game over menu and world held.
class Side : public roadtest::Road
{
public:
    Side(bool host, const fs::path& folder) : Road(folder), host_(host), name_(host ? "host" : "joiner") {}

    std::string log() const { return log_.str(); }
    void reportPhases() const;

private:
    void plan() override;
    void onFrame() override;
    std::string whereAt() const override;

    std::string other() const { return host_ ? "joiner" : "host"; }
    const char* player() const { return host_ ? "Hana" : "Jo"; }
    const char* otherPlayer() const { return host_ ? "Jo" : "Hana"; }

    // A wait bounded in frames (and against a hang), logged with its wall time when it is over.
    void until(const std::string& label, std::function<bool()> ready, int frames = waitFrameBound);
    // The context, a few frames, its picture.
    void reach(const std::string& name, int settle = 3);
    void waitForMeeting(const std::string& name);
    void signal(const std::string& name);
    // A failure when the body says what went wrong.
    void expect(const std::string& label, std::function<std::string()> fault);
    // A picture named by the side and the step.
    void shot(const std::string& label);
    // A picture of the frame now, from within a wait.
    void pictureNow(const std::string& label) const;
    void phase(const std::string& name);
    void rightClick();
    void typeInto(Spot box, const std::string& typed);
    void fail(const std::string& what);

    void connect();
    void lobby();
    void chat();
    void slots();
    void start();
    void battleOrders();
    // The game over menu; while the battle goes on after the local wizard fell, Return to it with
    // a new wizard, at most so many times, and the menu again.
    void awaitEnd(int returns);
    void gameOver();
    void leave();

    const VLGuiQBMPOptionsMenu& optionsMenu() const
    {
        return static_cast<const VLGuiQBMPOptionsMenu&>(*static_cast<const VLGuiMenuContext*>(context())->screen());
    }
    VLGuiMultiplayerDataStore& lobbyStore() const
    {
        return *static_cast<const VLGuiQBMPOptionsMenuContext*>(context())->dataStore();
    }
    const VLGuiQBMPGameSelectMenu& selectionMenu() const
    {
        return static_cast<const VLGuiQBMPGameSelectMenu&>(*static_cast<const VLGuiMenuContext*>(context())->screen());
    }
    // Null outside the battle.
    VLGuiIngame* battle() const
    {
        return current() == "VLGuiQBMPInGameContext" ? &static_cast<const VLGuiQBMPInGameContext*>(context())->ingame()
                                                     : nullptr;
    }
    const VLGuiMultiplayerPlayerData* ownRecord(const VLGuiMultiplayerDataStore& store) const;
    // "race ring;" of slots 1 and 2 as this side shows them.
    std::string rings() const;

    VLLogActor* actor(std::uint32_t id) const
    {
        VLLogScenario& scenario = VLLogScenario::instance();
        return id != 0 && scenario.hasActor(id) ? &scenario.actor(id) : nullptr;
    }
    // The actor the pointer hovers in the battle; null without one.
    const VLLogActor* hovered() const;
    // The window spot of one of hover's points about the actor's body.
    Spot bodySpot(const VLLogActor& actor, int point) const;
    // Steps that move the pointer about the actor's body until it hovers it, or give up.
    void hover(const std::string& label, std::function<std::uint32_t()> id);
    // A click on the point of the actor's body that hovered it; nothing when the hover gave up.
    // The pointer goes to where the actor is now, and the button down and up, in one frame: the
    // press and the release then meet the same target, which in real time may walk or turn the
    // farther between two frames the slower the machine.
    void clickOn(std::function<std::uint32_t()> id, int which);
    // The body's steps, then the check; while it finds a fault and tries are left, the body and
    // the check again, else a failure.
    void attempt(const std::string& label, int tries, std::function<void(int)> body,
                 std::function<std::string()> fault);
    // The camera to the actor by a left click on the scanner, on the try-th spot about it.
    void scannerTo(std::function<std::uint32_t()> id, int attempt);

    void writeOutcome();
    std::string actors() const;

    bool host_;
    std::string name_;
    std::ostringstream log_;
    std::string lastContext_;
    const Clock::time_point start_ = Clock::now();
    std::vector<std::pair<std::string, double>> phases_;
    Clock::time_point chatArrived_{};
    // The frame at which this side's store first held both humans loaded, and its time.
    int loadedFrame_ = -1;
    Clock::time_point loadedAt_{};
    std::int32_t ownRace_ = 0, otherRace_ = 0;
    std::uint32_t goblinId_ = 0, targetId_ = 0;
    std::size_t goblins_ = 0;
    bool waitShown_ = false;
    // Each of the other race's goblins, by world id, to every target it has had here: a goblin
    // may take another target of its own before this side looks (an enemy that crosses its way).
    std::map<std::uint32_t, std::set<std::uint32_t>> targetsSeen_;
    // The point of the actor's body that hovered it last (an index of hover's points); -1 when
    // the last hover gave up.
    int hoverPoint_ = -1;
};

void Side::fail(const std::string& what)
{
    failures.push_back(name_ + ": " + what);
    log_ << frame << ' ' << since(start_) << " FAILED " << what << '\n';
}

void Side::onFrame()
{
    const std::string name = current();
    if (otherRace_ != 0 && battle())
        for (const VLLogActor* pGoblin : actorsOf(otherRace_, "goblin"))
            if (const VLLogActor* pTarget = pGoblin->strategyQueue().currentTarget())
                targetsSeen_[pGoblin->clientData()].insert(pTarget->clientData());
    if (name != lastContext_)
    {
        log_ << frame << ' ' << since(start_) << " context " << name << '\n';
        lastContext_ = name;
    }
    if (loadedFrame_ < 0 && name == "VLGuiQBMPGameLoadingContext")
        if (const VLGuiMultiplayerDataStore* pStore =
                static_cast<const VLGuiQBMPGameLoadingContext*>(context())->dataStore())
        {
            std::size_t loaded = 0;
            for (const auto& [id, record] : pStore->players())
                loaded += record.isAI == 0 && record.preplayStatus == 5 ? 1 : 0;
            if (loaded == 2)
            {
                loadedFrame_ = frame;
                loadedAt_ = Clock::now();
                log_ << frame << ' ' << since(start_) << " status 5 for both players\n";
            }
        }
}

// A wait's failure: where the road stands, and the last picture.
std::string Side::whereAt() const
{
    pictureNow("timed_out");
    const_cast<std::ostringstream&>(log_) << frame << ' ' << since(start_) << " timed out at " << current() << '\n';
    return current();
}

void Side::until(const std::string& label, std::function<bool()> ready, int frames)
{
    waitUntil(label, std::move(ready), frames, hangSeconds);
    check("waited " + label, [this, label] { log_ << frame << ' ' << since(start_) << " done: " << label << '\n'; });
}

void Side::reach(const std::string& name, int settle)
{
    until("context " + name, [this, name] { return current() == name; });
    if (settle > 0)
        waitFrames(settle);
    shot(name.substr(std::string("VLGui").size(), name.size() - std::string("VLGuiContext").size()));
}

void Side::waitForMeeting(const std::string& name)
{
    until("meeting " + name, [name] { return testsupport::hasMeeting(name); });
}

void Side::signal(const std::string& name)
{
    check("signal " + name, [name] { testsupport::signalMeeting(name); });
}

void Side::expect(const std::string& label, std::function<std::string()> fault)
{
    check(label, [this, label, fault] {
        const std::string what = fault();
        if (!what.empty())
            fail(label + ": " + what);
    });
}

void Side::shot(const std::string& label)
{
    picture(name_ + "_" + label);
}

void Side::pictureNow(const std::string& label) const
{
    if (!VLGuiManager::instance().renderEnabled())
        return;
    const rentest::Frame shot = rentest::readBack();
    platform::gfx::writePngFile((folder() / (name_ + "_" + label + ".png")).string(), shot.width, shot.height,
                                shot.pixels, false);
}

void Side::phase(const std::string& name)
{
    check("phase " + name, [this, name] { phases_.emplace_back(name, since(start_)); });
}

void Side::reportPhases() const
{
    double from = 0.0;
    std::string line = name_ + " phases:";
    for (const auto& [name, at] : phases_)
    {
        char part[96];
        std::snprintf(part, sizeof part, " %s %.1f s;", name.c_str(), at - from);
        line += part;
        from = at;
    }
    std::printf("%s\n", line.c_str());
}

void Side::rightClick()
{
    button(SDL_BUTTON_RIGHT, true);
    button(SDL_BUTTON_RIGHT, false);
}

// The pointer onto the edit box, what it holds deleted, then the text, a character a frame.
void Side::typeInto(Spot box, const std::string& typed)
{
    moveTo([box] { return box; });
    waitFrames(2);
    key(SDL_SCANCODE_END);
    for (int i = 0; i < 24; ++i)
        key(SDL_SCANCODE_BACKSPACE);
    for (const char c : typed)
        typeText(std::string(1, c));
    waitFrames(2);
}

const VLGuiMultiplayerPlayerData* Side::ownRecord(const VLGuiMultiplayerDataStore& store) const
{
    const auto found = store.players().find(NetNetwork::instance().localPlayerId());
    return found == store.players().end() ? nullptr : &found->second;
}

std::string Side::rings() const
{
    const VLGuiQBMPOptionsMenu& menu = optionsMenu();
    std::string shown;
    for (std::size_t i = 0; i < 2; ++i)
        shown += std::to_string(menu.slot(i).player() ? menu.slot(i).player()->race : 0) + ' ' +
                 text(menu.slot(i).ringKey()) + ';';
    return shown;
}

void Side::plan()
{
    // The start-up: Space ends the ident, a click the publisher's film, Return the intro.
    reach("VLGuiZareBrenwickIdentContext", 10);
    key(SDL_SCANCODE_SPACE);
    reach("VLGuiZareOrvaneContext", 10);
    click(Spot{320, 240});
    reach("VLGuiZareContext", 10);
    key(SDL_SCANCODE_RETURN);
    reach("VLGuiMainMenuContext");
    phase("start-up");
    connect();
    phase("connection");
    lobby();
    chat();
    slots();
    phase("lobby");
    start();
    phase("set-up and load");
    battleOrders();
    phase("battle orders");
    awaitEnd(battleReturns);
    phase("rest of the battle");
    gameOver();
    leave();
    phase("game over and leaving");
}

// Quick Battle, Multiplayer, the name, OK; the host creates "demo", the joiner lists the host's
// games once it has, and joins.
void Side::connect()
{
    click(QUICK_BATTLE);
    reach("VLGuiQuickBattleMenuContext");
    click(MULTIPLAYER);
    reach("VLGuiQBMPConnTypeMenuContext");
    typeInto(NAME_BOX, player());
    shot("name_typed");
    click(CONNECTION_OK);
    reach("VLGuiQBMPGameSelectMenuContext");
    if (host_)
    {
        click(CREATE);
        until("create popup", [this] { return selectionMenu().createGamePopup() != nullptr; });
        typeInto(GAME_NAME_BOX, "demo");
        shot("game_named");
        click(CREATE_OK);
        reach("VLGuiQBMPOptionsMenuContext");
        expect("as host", [this] { return optionsMenu().isHost() ? "" : "the options menu is not the host's"; });
        signal("host-options");
        return;
    }
    waitForMeeting("host-options");
    click(LIST_GAMES);
    until("address popup", [this] { return selectionMenu().tcpipPopup() != nullptr; });
    typeInto(HOST_BOX, "127.0.0.1");
    shot("address_typed");
    // Return in the box acts as OK.
    key(SDL_SCANCODE_RETURN);
    until("demo listed", [this] {
        const VLGuiListBox& list = selectionMenu().listBox();
        return list.size() == 1 && plain(list.itemText(0)) == "demo";
    });
    waitFrames(2);
    shot("demo_listed");
    click([] { return listEntrySpot("Quick_Battle_Multiplayer_Game_Selection_Menu", "List_Frame", 0); });
    waitFrames(2);
    expect("demo chosen", [this] {
        return selectionMenu().listBox().selectedIndex() == 0 ? "" : "the entry of demo is not selected";
    });
    click(JOIN);
    reach("VLGuiQBMPOptionsMenuContext");
    expect("as client", [this] {
        const VLGuiQBMPOptionsMenu& menu = optionsMenu();
        if (menu.isHost())
            return std::string("the joiner's options menu is the host's");
        const auto& messages = menu.messageDisplay().messages();
        const std::string first = messages.empty() ? std::string("none") : text(messages.front().text());
        return first == text(GuiResourceString(10506).text()) ? std::string()
                                                            : "the display's first line is \"" + first + "\"";
    });
}

// Both players in their slots, by name, on both screens.
void Side::lobby()
{
    until("both in their slots", [this] {
        const VLGuiQBMPOptionsMenu& menu = optionsMenu();
        return menu.slot(0).player() && menu.slot(1).player() && has(menu.slot(0).nameText(), "Hana") &&
               has(menu.slot(1).nameText(), "Jo");
    });
    moveTo([] { return ASIDE; });
    waitFrames(3);
    shot("both_players");
    // A line typed next reaches the other's display only once its options menu is up.
    signal(name_ + "-in-lobby");
    waitForMeeting(other() + "-in-lobby");
}

// Each types a line to everybody; the other's display shows it within a second of its arrival.
void Side::chat()
{
    const std::string line = std::string("hi ") + otherPlayer();
    const std::string theirs = std::string("hi ") + player();
    const auto say = [this, line] {
        expect("line closed", [this] {
            const VLGuiChatLine* pLine = optionsMenu().messageDisplay().chatLine();
            return !pLine ? "no chat line" : pLine->isOpen() ? "the chat line is open before F4" : "";
        });
        key(SDL_SCANCODE_F4);
        waitFrames(2);
        expect("line open", [this] {
            const VLGuiChatLine* pLine = optionsMenu().messageDisplay().chatLine();
            return pLine && pLine->isOpen() && pLine->hasFocus() && pLine->recipientMode() == VLGuiChatLine::EVERYBODY
                       ? ""
                       : "F4 did not open the line to everybody with the focus";
        });
        for (const char c : line)
            typeText(std::string(1, c));
        waitFrames(2);
        shot("chat_typed");
        key(SDL_SCANCODE_RETURN);
        waitFrames(2);
        shot("chat_sent");
    };
    const auto hear = [this, theirs] {
        until("the other's line", [this, theirs] {
            if (chatArrived_ == Clock::time_point{})
                for (const VLGuiChatHistoryEntry& entry : lobbyStore().chatHistory())
                    if (text(entry.text()) == theirs)
                        chatArrived_ = Clock::now();
            return chatArrived_ != Clock::time_point{} && has(optionsMenu().messageDisplay().shownText(), theirs);
        });
        expect("shown within a second", [this] {
            const double late = since(chatArrived_);
            chatArrived_ = {};
            return late < 1.0 ? std::string() : "the line showed " + std::to_string(late) + " s after it came";
        });
        waitFrames(2);
        shot("chat_heard");
    };
    if (host_)
    {
        say();
        hear();
    }
    else
    {
        hear();
        say();
    }
}

// Each side's own ring clicked and Shift-clicked: the host's race 1 to 3 and back, its own
// record; the joiner's 2 to 3 and back through the host. The other side waits for the same rings.
void Side::slots()
{
    const auto change = [this](int slot, bool shift, std::uint32_t race, const std::string& meeting) {
        if (shift)
            keyEvent(SDL_SCANCODE_LSHIFT, true);
        click([slot] { return ringOf(slot); });
        if (shift)
            keyEvent(SDL_SCANCODE_LSHIFT, false);
        until("race " + std::to_string(race), [this, race] {
            const VLGuiMultiplayerPlayerData* pOwn = ownRecord(lobbyStore());
            return pOwn && pOwn->race == race;
        });
        waitFrames(2);
        check("rings written", [this, meeting] { writeMeeting(meeting, rings()); });
        moveTo([] { return ASIDE; });
        waitFrames(2);
        shot("race_" + std::to_string(race));
    };
    const auto watch = [this](const std::string& meeting) {
        waitForMeeting(meeting);
        until("the rings of " + meeting, [this, meeting] { return rings() == readMeeting(meeting); });
        waitFrames(2);
        shot("seen_" + meeting);
    };
    if (host_)
    {
        change(0, false, 3, "host-ring-3");
        change(0, true, 1, "host-ring-back");
        watch("joiner-ring-3");
        watch("joiner-ring-back");
    }
    else
    {
        watch("host-ring-3");
        watch("host-ring-back");
        change(1, false, 3, "joiner-ring-3");
        change(1, true, 2, "joiner-ring-back");
    }
}

// The host's win conditions and items, which the joiner's lists follow; the joiner ready, the
// host's start; each side's portmanteau, then the load until both are in.
void Side::start()
{
    using Menu = VLGuiQBMPOptionsMenu;
    if (host_)
    {
        // The win conditions' second entry, timed score; the magic items' third, in character.
        click([] { return listEntrySpot("Quick_Battle_Options_Menu", "Win_Conditions_List_Box_Frame", 1); });
        waitFrames(2);
        click([] { return listEntrySpot("Quick_Battle_Options_Menu", "Magic_Items_List_Box_Frame", 2); });
        waitFrames(2);
        expect("settings", [this] {
            const VLGuiMultiplayerDataStore& store = lobbyStore();
            return store.winConditions() == 1 && store.magicItemsType() == 2 && store.gameTime() == 1
                       ? std::string()
                       : "win conditions " + std::to_string(store.winConditions()) + ", magic items type " +
                             std::to_string(store.magicItemsType()) + ", game time " + std::to_string(store.gameTime());
        });
        moveTo([] { return ASIDE; });
        waitFrames(2);
        shot("settings_chosen");
        signal("host-settings");
        until("the joiner ready", [this] {
            return optionsMenu().proceedText() == 10248u && !optionsMenu().proceedButton().isDisabled();
        });
        waitFrames(2);
        shot("may_start");
        click(LOBBY_PROCEED);
    }
    else
    {
        waitForMeeting("host-settings");
        until("the host's settings", [this] {
            const Menu& menu = optionsMenu();
            return menu.list(Menu::WIN_CONDITIONS_LIST).selectedIndex() == 1 &&
                   menu.list(Menu::MAGIC_ITEMS_LIST).selectedIndex() == 2 && lobbyStore().winConditions() == 1 &&
                   lobbyStore().magicItemsType() == 2;
        });
        waitFrames(2);
        shot("settings_followed");
        click(LOBBY_PROCEED);
        until("ready", [this] { return optionsMenu().proceedText() == 10249u; });
        moveTo([] { return ASIDE; });
        waitFrames(2);
        shot("ready");
    }
    reach("VLGuiQBMPPortmanteauContext", 10);
    // The host loads first and waits with the joiner's slot shown; the joiner proceeds once it does,
    // so that the wait shows however quickly both load.
    if (!host_)
        waitForMeeting("host-waiting");
    click(PORTMANTEAU_PROCEED);
    until("the load", [this] { return current() == "VLGuiQBMPGameLoadingContext"; });
    waitFrames(1);
    shot("loading");
    // The first loaded waits with the other's slot shown.
    until("the battle", [this] {
        if (current() == "VLGuiQBMPGameLoadingContext")
            if (const VLGuiQBMPGameLoadingScreen* pScreen =
                    static_cast<const VLGuiQBMPGameLoadingContext*>(context())->screen();
                pScreen && pScreen->waited() && !pScreen->allHumansLoaded())
                for (std::size_t i = 0; i < 2; ++i)
                    if (!waitShown_ && pScreen->slot(i).isShowing() && has(pScreen->slot(i).nameText(), otherPlayer()))
                    {
                        waitShown_ = true;
                        log_ << frame << ' ' << since(start_) << " waiting with " << otherPlayer() << "'s slot\n";
                        pictureNow("waiting_for_" + std::string(otherPlayer()));
                        if (host_)
                            testsupport::signalMeeting("host-waiting");
                    }
        return current() == "VLGuiQBMPInGameContext";
    });
    expect("both loaded first", [this] {
        return loadedFrame_ > 0 && loadedFrame_ < frame ? ""
                                                        : "the battle came before this side saw both players loaded";
    });
    expect("countdown", [this] {
        VLGuiIngameOverlay* pOverlay = battle() ? battle()->overlay() : nullptr;
        if (!pOverlay || !pOverlay->countdownTimer())
            return std::string("no countdown");
        // The minute runs in real time from the start both sides were told of, around the moment
        // this side saw both loaded: a slow machine's last step of the load takes its seconds.
        const double remaining = pOverlay->countdownTimer()->remainingTime();
        const double sinceLoaded = since(loadedAt_);
        log_ << frame << ' ' << since(start_) << " countdown " << remaining << ", " << sinceLoaded
             << " s after both were loaded\n";
        return remaining > 58.0 - sinceLoaded && remaining <= 60.0
                   ? std::string()
                   : "the countdown starts at " + std::to_string(remaining) + ", " + std::to_string(sinceLoaded) +
                         " s after both were loaded";
    });
    waitFrames(5);
    shot("battle");
}

const VLLogActor* Side::hovered() const
{
    if (!battle())
        return nullptr;
    const auto* pTarget =
        dynamic_cast<const VLGuiActorCursorTarget*>(battle()->ingameScaffold().commandGroup().hoveredTarget());
    return pTarget ? pTarget->actor() : nullptr;
}

// A window pixel clear of the heads-up display (the league table, the scanner, the message
// lines, the wizard's ring, the bank, the creature count and the menu button) and of the edges
// that scroll the camera.
bool inOpenView(const Spot& spot)
{
    struct Box
    {
        int x0, y0, x1, y1;
    };
    static constexpr Box display[] = {{60, 0, 155, 70},    {395, 0, 525, 135}, {160, 100, 400, 150},
                                      {0, 270, 150, 425}, {10, 420, 160, 480}, {530, 380, 640, 480}};
    if (spot.x < 30 || spot.x > 610 || spot.y < 30 || spot.y > 450)
        return false;
    for (const Box& box : display)
        if (spot.x >= box.x0 && spot.x <= box.x1 && spot.y >= box.y0 && spot.y <= box.y1)
            return false;
    return true;
}

void Side::attempt(const std::string& label, int tries, std::function<void(int)> body,
                   std::function<std::string()> fault)
{
    const auto pTry = std::make_shared<int>(0);
    const auto once = std::make_shared<std::function<void()>>();
    *once = [this, label, tries, body, fault, pTry, once] {
        body(*pTry);
        check(label, [this, label, tries, fault, pTry, once] {
            const std::string what = fault();
            if (what.empty())
                return;
            if (++*pTry < tries)
            {
                log_ << frame << ' ' << since(start_) << " again: " << label << " (" << what << ")\n";
                planNow(*once);
                return;
            }
            fail(label + ": " + what);
        });
    };
    (*once)();
}

void Side::scannerTo(std::function<std::uint32_t()> id, int attempt)
{
    moveTo([this, id, attempt] {
        const VLLogActor* pOther = actor(id());
        VLGuiScannerMap* pMap = battle() && battle()->overlay() ? battle()->overlay()->scannerMap() : nullptr;
        if (!pOther || !pMap)
            return Spot{320, 240};
        // Each try centres the view a little off the actor, so that it shows elsewhere.
        static constexpr float offsets[][2] = {{0, 0}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}};
        const auto& off = offsets[attempt % int(std::size(offsets))];
        const MexPoint3d at = positionOf(*pOther);
        return roadtest::scannerSpot(*pMap, at.x() + off[0], at.y() + off[1]);
    });
    waitFrames(2);
    button(SDL_BUTTON_LEFT, true);
    waitFrames(2);
    button(SDL_BUTTON_LEFT, false);
    waitFrames(4);
}

// Points over an actor's body, from its chest down and up and to the sides.
constexpr float hoverHeights[] = {0.8f, 0.5f, 1.1f, 0.3f};
constexpr int hoverSideways[] = {0, -4, 4};
constexpr int hoverPoints = int(std::size(hoverHeights) * std::size(hoverSideways));

Spot Side::bodySpot(const VLLogActor& actor, int point) const
{
    const MexPoint3d at = positionOf(actor);
    const float height = hoverHeights[point / int(std::size(hoverSideways))];
    Spot spot = roadtest::screenOf(*battle(), MexPoint3d(at.x(), at.y(), at.z() + height));
    spot.x += hoverSideways[point % int(std::size(hoverSideways))];
    return spot;
}

void Side::hover(const std::string& label, std::function<std::uint32_t()> id)
{
    const auto pTry = std::make_shared<int>(-1);
    const auto pSince = std::make_shared<int>(0);
    // The points shown clear of the display; after two rounds the wait gives up and the caller's
    // check says so.
    check("hover from the start", [this] { hoverPoint_ = -1; });
    until(label, [this, id, pTry, pSince] {
        const VLLogActor* pActor = actor(id());
        if (!pActor || !battle())
            return true;
        if (*pTry >= 0 && frame - *pSince < 2)
            return false;
        if (*pTry >= 0 && hovered() == pActor)
        {
            hoverPoint_ = *pTry % hoverPoints;
            return true;
        }
        while (++*pTry < 2 * hoverPoints)
        {
            const Spot spot = bodySpot(*pActor, *pTry % hoverPoints);
            if (!inOpenView(spot))
                continue;
            movePointer(spot);
            *pSince = frame;
            return false;
        }
        return true;
    }, orderFrames);
}

void Side::clickOn(std::function<std::uint32_t()> id, int which)
{
    check("click on", [this, id, which] {
        const VLLogActor* pActor = actor(id());
        if (!pActor || !battle() || hoverPoint_ < 0)
            return;
        movePointer(bodySpot(*pActor, hoverPoint_));
        pushButton(which, true);
        pushButton(which, false);
    });
}

// Each side's wizard summons a goblin from the bank's spell icon beside itself, away from the other
// wizard; the goblin chosen by a click, the camera to the other wizard by a scanner click, the
// goblin sent onto it with a right click. The goblin's target is that wizard on both computers.
void Side::battleOrders()
{
    check("the races", [this] {
        const VLGuiQBMPInGameContext& battleContext = *static_cast<const VLGuiQBMPInGameContext*>(context());
        const VLGuiMultiplayerDataStore& store = battleContext.dataStore();
        for (const auto& [id, record] : store.players())
            (id == NetNetwork::instance().localPlayerId() ? ownRace_ : otherRace_) = std::int32_t(record.race);
        goblins_ = actorsOf(ownRace_, "goblin").size();
        log_ << frame << ' ' << since(start_) << " races " << ownRace_ << " and " << otherRace_ << '\n';
    });
    // The spell's icon in the bank chosen, the pointer beside the own wizard until it shows the
    // cast cursor; both again, the view on the wizard first, when it does not.
    attempt("the cast cursor", 4, [this](int attempt) {
        if (attempt > 0)
            scannerTo([this] { return wizardOf(ownRace_) ? wizardOf(ownRace_)->clientData() : 0u; }, attempt - 1);
        moveTo([this] {
            std::size_t slot = 0;
            if (!battle() || !roadtest::spellIcon(*battle(), "summon_goblin", &slot))
            {
                std::string bank;
                if (battle() && battle()->overlay())
                    for (std::size_t i = 0; i < battle()->overlay()->inventoryBank().entryCount(); ++i)
                        bank += " " + text(battle()->overlay()->inventoryBank().entry(i).entryName());
                fail("no summon_goblin icon in the bank, which holds:" + bank);
            }
            return roadtest::bankSlotSpot(slot);
        });
        waitFrames(2);
        button(SDL_BUTTON_LEFT, true);
        button(SDL_BUTTON_LEFT, false);
        waitFrames(2);
        if (attempt == 0)
            shot("spell_chosen");
        const auto pTry = std::make_shared<int>(-1);
        const auto pSince = std::make_shared<int>(0);
        // Points about the own wizard at 3 m, then at 5 m, from the side away from the other wizard
        // round to the side towards it: a goblin that stands idle near its enemies fights them on
        // its own, while a slow machine's side still aims its order. Gives up after the points
        // shown clear of the display.
        until("the cast cursor", [this, pTry, pSince] {
            static constexpr int turns[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6};
            constexpr int around = 2 * int(std::size(turns));
            const VLLogActor* pOwn = wizardOf(ownRace_);
            const VLLogActor* pOther = wizardOf(otherRace_);
            if (!battle() || !pOwn || !pOther)
                return true;
            if (*pTry >= 0 && frame - *pSince < 2)
                return false;
            if (*pTry >= 0 && battle()->ingameScaffold().cursorManager().currentMode() == VLGuiCursorMode::CAST_SPELL)
                return true;
            const MexPoint3d a = positionOf(*pOwn), b = positionOf(*pOther);
            const float away = std::atan2(a.y() - b.y(), a.x() - b.x());
            while (++*pTry < around)
            {
                const int k = *pTry % int(std::size(turns));
                const float angle = away + float(turns[k]) * float(M_PI) / 6.0f;
                const float radius = *pTry < int(std::size(turns)) ? 3.0f : 5.0f;
                const float x = a.x() + radius * std::cos(angle), y = a.y() + radius * std::sin(angle);
                const MexPoint3d point(x, y, VLLogScenario::instance().navigation().terrain().height(x, y));
                const Spot spot = roadtest::screenOf(*battle(), point);
                if (!inOpenView(spot))
                    continue;
                movePointer(spot);
                *pSince = frame;
                return false;
            }
            return true;
        }, orderFrames);
    }, [this] {
        return battle() && battle()->ingameScaffold().cursorManager().currentMode() == VLGuiCursorMode::CAST_SPELL
                   ? ""
                   : "no point beside the own wizard shows it";
    });
    rightClick();
    until("the goblin", [this] { return !battle() || actorsOf(ownRace_, "goblin").size() > goblins_; }, orderFrames);
    check("the goblin's id", [this] {
        const std::vector<VLLogActor*> goblins = actorsOf(ownRace_, "goblin");
        goblinId_ = goblins.size() > goblins_ ? goblins.back()->clientData() : 0;
        log_ << frame << ' ' << since(start_) << " goblin " << goblinId_ << '\n';
    });
    waitFrames(4);
    shot("goblin_summoned");
    // The goblin chosen by a click on it.
    attempt("the goblin chosen", 4, [this](int attempt) {
        if (attempt > 0)
            scannerTo([this] { return goblinId_; }, attempt - 1);
        hover("the goblin hovered", [this] { return goblinId_; });
        clickOn([this] { return goblinId_; }, SDL_BUTTON_LEFT);
        waitFrames(2);
    }, [this] {
        const VLLogActor* pGoblin = actor(goblinId_);
        if (!battle() || !pGoblin)
            return std::string("no goblin");
        const VLGuiActorResource& selection = battle()->ingameScaffold().commandGroup().actorResource();
        return selection.isSelected(*pGoblin) ? std::string()
                                              : "the click chose " + std::to_string(selection.selectionSize()) +
                                                    " actors, the goblin not among them";
    });
    // The camera to the other wizard by the scanner, the pointer onto it, a right click; again a
    // little off the wizard when the order is not taken.
    check("the other wizard", [this] {
        const VLLogActor* pOther = wizardOf(otherRace_);
        targetId_ = pOther ? pOther->clientData() : 0;
    });
    // Until this side's race sees the other wizard (a hidden actor takes no pointer), the goblin
    // is sent towards it by a right click on the scanner: at the wizard's point, then, each time
    // it stands again unseeing (its view may be blocked there), at points 3 m about the wizard.
    struct Sending
    {
        int sent = -1000, sends = 0, still = 0;
        MexPoint3d was;
    };
    const auto pSending = std::make_shared<Sending>();
    until("the other wizard seen", [this, pSending] {
        const VLLogActor* pOther = actor(targetId_);
        const VLLogActor* pGoblin = actor(goblinId_);
        VLGuiScannerMap* pMap = battle() && battle()->overlay() ? battle()->overlay()->scannerMap() : nullptr;
        if (!pOther || !pMap || !pGoblin)
            return true;
        if (pOther->isSeenByRace(static_cast<VLPhysRace>(ownRace_)) && pOther->pEntity()->visible())
        {
            log_ << frame << ' ' << since(start_) << " the other wizard seen\n";
            return true;
        }
        Sending& sending = *pSending;
        const MexPoint3d now = positionOf(*pGoblin);
        const bool moved = std::hypot(now.x() - sending.was.x(), now.y() - sending.was.y()) >= 0.05f;
        sending.still = moved ? 0 : sending.still + 1;
        sending.was = now;
        const int waited = frame - sending.sent;
        if (waited >= 150 || (waited >= 20 && sending.still >= 10))
        {
            sending.sent = frame;
            const MexPoint3d at = positionOf(*pOther);
            const float angle = float(sending.sends) * float(M_PI) / 3.0f;
            const float radius = sending.sends++ == 0 ? 0.0f : 3.0f;
            movePointer(
                roadtest::scannerSpot(*pMap, at.x() + radius * std::cos(angle), at.y() + radius * std::sin(angle)));
        }
        else if (waited == 2)
            pushButton(SDL_BUTTON_RIGHT, true);
        else if (waited == 3)
            pushButton(SDL_BUTTON_RIGHT, false);
        return false;
    }, battleFrames);
    attempt("the goblin onto the other wizard", 5, [this](int attempt) {
        scannerTo([this] { return targetId_; }, attempt);
        check("the other wizard in view", [this] {
            const VLLogActor* pOther = actor(targetId_);
            if (!battle() || !pOther)
                return;
            const Spot at = roadtest::screenOf(*battle(), positionOf(*pOther));
            log_ << frame << ' ' << since(start_) << " the other wizard shows at " << at.x << ' ' << at.y
                 << (inOpenView(at) ? "" : ", under the display or off the view") << '\n';
        });
        if (attempt == 0)
            shot("camera_on_" + std::string(otherPlayer()));
        hover("the other wizard hovered", [this] { return targetId_; });
        // The first orders go together: a goblin kills a wizard within seconds of the real-time
        // battle, and a slow machine's side, still aiming, would find its own goblin or wizard
        // gone.
        if (attempt == 0)
        {
            signal(name_ + "-aimed");
            waitForMeeting(other() + "-aimed");
        }
        clickOn([this] { return targetId_; }, SDL_BUTTON_RIGHT);
        waitFrames(10);
    }, [this] {
        const VLLogActor* pGoblin = actor(goblinId_);
        if (!pGoblin || pGoblin->isDead())
            return "goblin " + std::to_string(goblinId_) + " is gone";
        const VLLogActor* pTarget = pGoblin->strategyQueue().currentTarget();
        return pTarget && pTarget->clientData() == targetId_
                   ? std::string()
                   : "goblin " + std::to_string(goblinId_) + "'s target is " +
                         (pTarget ? std::to_string(pTarget->clientData()) : std::string("none")) + ", not " +
                         std::to_string(targetId_);
    });
    shot("goblin_ordered");
    check("order written", [this] {
        writeMeeting(name_ + "-order", std::to_string(goblinId_) + ' ' + std::to_string(targetId_));
    });
    // The other side's goblin and its target, here.
    waitForMeeting(other() + "-order");
    const auto theirs = std::make_shared<std::pair<unsigned, unsigned>>();
    const auto seen = [this, theirs] {
        const auto found = targetsSeen_.find(theirs->first);
        return found != targetsSeen_.end() && found->second.count(theirs->second) != 0;
    };
    until("the other's goblin onto its target here", [this, theirs, seen] {
        if (std::sscanf(readMeeting(other() + "-order").c_str(), "%u %u", &theirs->first, &theirs->second) != 2)
            return true;
        return !battle() || seen();
    }, orderFrames);
    expect("the other's order seen", [this, theirs, seen] {
        if (seen())
            return std::string();
        const VLLogActor* pGoblin = actor(theirs->first);
        const VLLogActor* pTarget = pGoblin ? pGoblin->strategyQueue().currentTarget() : nullptr;
        std::string had;
        if (const auto found = targetsSeen_.find(theirs->first); found != targetsSeen_.end())
            for (const std::uint32_t id : found->second)
                had += " " + std::to_string(id);
        return "the other side's goblin " + std::to_string(theirs->first) + " never targeted " +
               std::to_string(theirs->second) + " here (now " +
               (pTarget ? std::to_string(pTarget->clientData()) : std::string("nothing")) + ", before:" +
               (had.empty() ? std::string(" none") : had) + ")";
    });
}

void Side::awaitEnd(int returns)
{
    until("context VLGuiQBMPGameOverMenuContext", [this] { return current() == "VLGuiQBMPGameOverMenuContext"; },
          battleFrames);
    waitFrames(4);
    check("the battle goes on?", [this, returns] {
        const VLGuiGameOverMenu* pMenu = static_cast<const VLGuiQBMPGameOverMenuContext*>(context())->menu();
        if (!pMenu || !pMenu->battleGoesOn() || !pMenu->returnButton())
            return;
        log_ << frame << ' ' << since(start_) << " the wizard fell, title " << pMenu->titleString() << '\n';
        if (returns == 0)
        {
            fail("the wizard fell once more than its returns");
            return;
        }
        planNow([this, returns] {
            moveTo([] { return ASIDE; });
            waitFrames(2);
            shot("wizard_fell");
            click(GAME_OVER_RETURN);
            // The new wizard's portmanteau first, when it has one to show; or the timed end came
            // before the click, and the menu took its Return away.
            until("back to the battle", [this] {
                if (current() == "VLGuiQBMPGameOverMenuContext")
                {
                    const VLGuiGameOverMenu* pMenu =
                        static_cast<const VLGuiQBMPGameOverMenuContext*>(context())->menu();
                    return pMenu && !pMenu->battleGoesOn();
                }
                return current() == "VLGuiQBMPInGameContext" || current() == "VLGuiQBMPPortmanteauContext";
            });
            // The timed end can come within frames of the return: the game over menu then follows
            // the portmanteau or the battle at once.
            check("the portmanteau?", [this] {
                if (current() != "VLGuiQBMPPortmanteauContext")
                    return;
                planNow([this] {
                    waitFrames(10);
                    shot("portmanteau_again");
                    check("still the portmanteau?", [this] {
                        if (current() == "VLGuiQBMPPortmanteauContext")
                            planNow([this] { click(PORTMANTEAU_PROCEED); });
                    });
                });
            });
            until("the battle again or its end", [this] {
                return current() == "VLGuiQBMPInGameContext" || current() == "VLGuiQBMPGameOverMenuContext";
            });
            awaitEnd(returns - 1);
        });
    });
}

// The menus' outcome and entries, then the world once everything each side sent has arrived.
void Side::gameOver()
{
    waitFrames(8);
    moveTo([] { return ASIDE; });
    waitFrames(2);
    shot("game_over");
    check("outcome", [this] { writeOutcome(); });
    signal(name_ + "-over");
    waitForMeeting(other() + "-over");
    // The logic's counts, written after this side handled what came; settled when each side has
    // received what the other sent.
    until("messages through", [this] {
        const VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
        if (!pBroker)
            return true;
        writeMeeting(name_ + "-counts",
                     std::to_string(pBroker->sentCount()) + ' ' + std::to_string(pBroker->receivedCount()));
        unsigned otherSent = 0, otherReceived = 0;
        return std::sscanf(readMeeting(other() + "-counts").c_str(), "%u %u", &otherSent, &otherReceived) == 2 &&
               otherSent == pBroker->receivedCount() && otherReceived == pBroker->sentCount();
    });
    check("actors", [this] {
        testsupport::writeFile(folder() / "actors.txt", actors());
        // The screens' broker is the logic's: one count of what was dropped.
        const VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
        testsupport::writeFile(folder() / "dropped.txt",
                               std::to_string(pBroker ? pBroker->droppedCount() : 0u) + '\n');
    });
    signal(name_ + "-compared");
    waitForMeeting(other() + "-compared");
}

void Side::writeOutcome()
{
    const auto* pContext = static_cast<const VLGuiQBMPGameOverMenuContext*>(context());
    const VLGuiGameOverMenu* pMenu = pContext->menu();
    if (!pMenu)
    {
        fail("the game over context has no menu");
        return;
    }
    std::ostringstream menu;
    menu << "title " << pMenu->titleString() << '\n';
    // The names and totals as shown, without the marks of plain text and colour (each side's
    // own entry is the selected one).
    for (const auto& pEntry : pMenu->entries())
        menu << "entry " << pEntry->race() << ' ' << withoutMarkup(text(pEntry->name())) << " | "
             << (pEntry->scoreText() ? withoutMarkup(text(pEntry->scoreText()->text())) : std::string()) << '\n';
    testsupport::writeFile(folder() / "menu.txt", menu.str());
    const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
    const char* outcome = !pSheet                                           ? "none"
                          : pSheet->outcome() == VLLogScoreSheet::VICTORY ? "victory"
                          : pSheet->outcome() == VLLogScoreSheet::DEFEAT  ? "defeat"
                          : pSheet->outcome() == VLLogScoreSheet::DRAW    ? "draw"
                                                                          : "not concluded";
    testsupport::writeFile(folder() / "outcome.txt", std::string(outcome) + '\n');
}

// The live actors by world id: class, race and hit points.
std::string Side::actors() const
{
    std::vector<const VLLogActor*> live;
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (!pActor->isDead() && pActor->hitPoints() > 0)
            live.push_back(pActor);
    std::sort(live.begin(), live.end(),
              [](const VLLogActor* a, const VLLogActor* b) { return a->clientData() < b->clientData(); });
    std::ostringstream out;
    for (const VLLogActor* pActor : live)
        out << "actor " << pActor->clientData() << ' ' << pActor->physicalData().name().c_str() << " race "
            << int(pActor->race()) << " hp " << pActor->hitPoints() << '\n';
    return out.str();
}

// Exit to the game selection with the name kept; back through the set-up menus; Quit, Yes.
void Side::leave()
{
    // The other side leaves at the same time: the notice of its departure may take the click, which
    // is given again, as a player would, until the menu goes.
    const auto pSince = std::make_shared<int>(-1);
    until("the game selection", [this, pSince] {
        if (current() != "VLGuiQBMPGameOverMenuContext")
            return true;
        const int waited = *pSince < 0 ? 1000 : frame - *pSince;
        if (waited >= 100)
        {
            *pSince = frame;
            movePointer(GAME_OVER_EXIT);
        }
        else if (waited == 2)
            pushButton(SDL_BUTTON_LEFT, true);
        else if (waited == 3)
            pushButton(SDL_BUTTON_LEFT, false);
        return false;
    });
    reach("VLGuiQBMPGameSelectMenuContext");
    expect("name kept", [this] {
        const auto* pContext = static_cast<const VLGuiQBMPGameSelectMenuContext*>(context());
        const std::string kept = pContext->dataStore() ? text(pContext->dataStore()->playerName()) : "(no store)";
        return kept == player() ? "" : "the player's name is \"" + kept + "\"";
    });
    click(SELECTION_BACK);
    reach("VLGuiQBMPConnTypeMenuContext");
    click(CONNECTION_BACK);
    reach("VLGuiQuickBattleMenuContext");
    click(QUICK_BATTLE_BACK);
    reach("VLGuiMainMenuContext");
    click(QUIT);
    waitFrames(4);
    shot("quit_question");
    click(YES);
    check("end", [this] { reachedEnd = true; });
}

// One side in this process: its folders, its game root and settings, then the game.
void runSide(bool host)
{
    const std::string name = host ? "host" : "joiner";
    const fs::path folder = testsupport::testRoot() / name;
    roadtest::useOwnFolders(folder);
    makeGameRoot(folder / "gameroot");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    fs::current_path(folder / "gameroot");
    roadtest::setWindowedRegistry();
    // The edited settings count only when read from the folder.
    SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);

    Side side(host, folder);
    roadtest::runRoad(side, host ? 'H' : 'J');
    side.reportPhases();
    testsupport::writeFile(folder / "log.txt", side.log());
    if (!side.failures.empty())
        std::printf("%s log:\n%s", name.c_str(), side.log().c_str());
}

std::string contentsOf(const std::string& side, const char* pName)
{
    const fs::path path = testsupport::testRoot() / side / pName;
    return fs::exists(path) ? testsupport::readFile(path) : std::string("(missing)");
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "actor <id> <class> race <race>" of each line, to its hit points.
std::map<std::string, std::string> actorsByIdentity(const std::string& text)
{
    std::map<std::string, std::string> actors;
    for (const std::string& line : linesOf(text))
    {
        const std::size_t hp = line.find(" hp ");
        actors[line.substr(0, hp)] = hp == std::string::npos ? "" : line.substr(hp + 4);
    }
    return actors;
}
} // namespace

TEST(MultiplayerRoadChild, Run)
{
    const char* pSide = std::getenv(sideVariable);
    if (!testsupport::inTestChild() || !pSide)
        GTEST_SKIP() << "a side of the multiplayer road test";
    runSide(std::string(pSide) == "host");
}

TEST(MultiplayerRoad, AHostAndAJoinerPlayATimedBattleOverTheSessionAndAgreeOnItsEnd)
{
    using Run = std::pair<int, std::string>;
    const auto side = [](const std::string& name) {
        return std::async(std::launch::async, [name] {
            std::string out;
            const int status =
                testsupport::runProgram({"/proc/self/exe", "--gtest_filter=MultiplayerRoadChild.Run"},
                                        {"VL2_TEST_CHILD=1", std::string(sideVariable) + "=" + name}, &out);
            return Run(status, out);
        });
    };
    const auto start = Clock::now();
    std::future<Run> host = side("host");
    std::future<Run> joiner = side("joiner");
    const Run hostRun = host.get();
    const Run joinerRun = joiner.get();
    std::printf("both sides ended after %.1f s\n", since(start));
    for (const auto& [name, run] : {std::pair{"host", &hostRun}, std::pair{"joiner", &joinerRun}})
    {
        testsupport::writeFile(testsupport::testRoot() / name / "output.txt", run->second);
        std::istringstream out(run->second);
        for (std::string line; std::getline(out, line);)
            if (line.find(" phases:") != std::string::npos || line.find(" frames in ") != std::string::npos)
                std::printf("%s\n", line.c_str());
        EXPECT_EQ(run->first, 0) << name << ":\n" << run->second;
    }

    // The first side loaded waited with the other's slot shown.
    EXPECT_TRUE(contentsOf("host", "log.txt").find("'s slot\n") != std::string::npos ||
                contentsOf("joiner", "log.txt").find("'s slot\n") != std::string::npos)
        << "neither side waited with the other's slot shown";

    // One side's victory is the other's defeat, or both draw; the same wizards in the same order
    // with the same names and totals.
    const std::string hostOutcome = contentsOf("host", "outcome.txt");
    const std::string joinerOutcome = contentsOf("joiner", "outcome.txt");
    if (hostOutcome == "draw\n")
        EXPECT_EQ(joinerOutcome, "draw\n");
    else
        EXPECT_TRUE((hostOutcome == "victory\n" && joinerOutcome == "defeat\n") ||
                    (hostOutcome == "defeat\n" && joinerOutcome == "victory\n"))
            << hostOutcome << joinerOutcome;
    const std::vector<std::string> hostMenu = linesOf(contentsOf("host", "menu.txt"));
    const std::vector<std::string> joinerMenu = linesOf(contentsOf("joiner", "menu.txt"));
    ASSERT_FALSE(hostMenu.empty());
    ASSERT_FALSE(joinerMenu.empty());
    EXPECT_EQ(std::vector<std::string>(hostMenu.begin() + 1, hostMenu.end()),
              std::vector<std::string>(joinerMenu.begin() + 1, joinerMenu.end()));
    const std::string entries = contentsOf("host", "menu.txt");
    EXPECT_NE(entries.find(" Hana | "), std::string::npos) << entries;
    EXPECT_NE(entries.find(" Jo | "), std::string::npos) << entries;
    // The titles follow the outcomes: victory, defeat or a draw.
    const auto title = [](const std::string& outcome) {
        return outcome == "victory\n" ? "title 10397" : outcome == "defeat\n" ? "title 10214" : "title 18515";
    };
    EXPECT_EQ(hostMenu.front(), title(hostOutcome));
    EXPECT_EQ(joinerMenu.front(), title(joinerOutcome));

    // The same live actors by world id, class and race; differing hit points reported.
    const auto hostActors = actorsByIdentity(contentsOf("host", "actors.txt"));
    const auto joinerActors = actorsByIdentity(contentsOf("joiner", "actors.txt"));
    std::vector<std::string> hostKeys, joinerKeys;
    for (const auto& [key, hp] : hostActors)
        hostKeys.push_back(key);
    for (const auto& [key, hp] : joinerActors)
        joinerKeys.push_back(key);
    EXPECT_GT(hostKeys.size(), 1u);
    EXPECT_EQ(hostKeys, joinerKeys);
    for (const auto& [key, hp] : hostActors)
        if (const auto found = joinerActors.find(key); found != joinerActors.end() && found->second != hp)
            std::printf("%s: hit points %s on the host, %s on the joiner\n", key.c_str(), hp.c_str(),
                        found->second.c_str());

    // An honest game drops nothing.
    EXPECT_EQ(contentsOf("host", "dropped.txt"), "0\n");
    EXPECT_EQ(contentsOf("joiner", "dropped.txt"), "0\n");
}
