// A network quick battle of two processes of the game's own application on 127.0.0.1, host and
// joiner, from the main menu through the connection, game selection and lobby screens, the
// portmanteau and the load, a timed battle of one real minute, to both game over menus and back
// to the shutdown, each driven through its window as a player drives it. Each side runs its own
// script on its own game root, settings and data folders; the two meet only through the session
// and the test's meeting files. Each side writes what its game over menu and world held; the test
// compares them. Pictures: <test folder>/<side>/<side>_NN_<step>.png.

#include "game/app/gameapp.hpp"

#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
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
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "gui/context.hpp"
#include "gui/resourcestring.hpp"
#include "gui/updateresponder.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "network/network.hpp"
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
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr const char* sideVariable = "VL2_MP_ROAD_SIDE";
// A wait on the other side or on the session: bounded in frames and in seconds, generous for a
// loaded machine of two cores.
constexpr int waitFrames = 6000;
constexpr double waitSeconds = 120.0;
// The battle's minute of real time and what a loaded machine adds to it; undrawn frames come
// fast.
constexpr double battleSeconds = 180.0;
constexpr int battleFrames = 50000000;

struct Spot
{
    int x, y;
};

// Window points of the menus' buttons (tools/gui/frontend.py, multiplayer.py, quickbattle.py):
// a point of each button's plate beside its caption.
constexpr Spot QUICK_BATTLE{220, 288}, QUIT{220, 396}, YES{190, 292};
constexpr Spot MULTIPLAYER{150, 234}, QUICK_BATTLE_BACK{150, 360};
constexpr Spot NAME_BOX{230, 136}, CONNECTION_OK{70, 410}, CONNECTION_BACK{330, 410};
constexpr Spot LIST_GAMES{420, 180}, JOIN{420, 234}, CREATE{420, 288}, SELECTION_BACK{420, 396};
constexpr Spot GAME_NAME_BOX{320, 234}, CREATE_OK{200, 290}, HOST_BOX{320, 214};
constexpr Spot LOBBY_PROCEED{470, 218}, TIMED_GAME_ENTRY{60, 466}, IN_CHARACTER_ENTRY{60, 350};
constexpr Spot PORTMANTEAU_PROCEED{575, 450}, GAME_OVER_EXIT{90, 456};
// Clear of every button: where the pointer rests for a picture.
constexpr Spot ASIDE{630, 240};

// A slot's race ring: the annulus of radii 22 and 32 about the portrait's centre.
Spot ringOf(int slot)
{
    constexpr int columns[] = {50, 150, 250, 350};
    constexpr int rows[] = {425, 290};
    return {columns[slot % 4] + 27, 480 - rows[slot / 4]};
}

// A window pixel of a dialog point (the dialog's y runs up from its viewport's foot).
Spot windowSpot(float x, float y)
{
    return {int(std::lround(x)), int(std::lround(480.0f - y))};
}

// The entry of a list box: its frame's top less the first line's height, a line of 16 each.
Spot listEntrySpot(const char* pDialog, const char* pFrameTag, int entry)
{
    const VLGuiDialogItemData& frame = VLGuiDialogDataRepository::instance().dialogData(pDialog).itemData(pFrameTag);
    const MexPoint2d centre = frame.position().position();
    const float width = std::stof(frame.property("Width").at(0).c_str());
    const float height = std::stof(frame.property("Height").at(0).c_str());
    return windowSpot(centre.x() - width / 2.0f + 46.0f, centre.y() + height / 2.0f - 14.0f - 16.0f * float(entry));
}

std::string text(const string& s)
{
    return s.c_str();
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

std::string contextName(const VLGuiContextSequencer* pSequencer)
{
    return pSequencer && pSequencer->hasContext() ? std::string(pSequencer->context()->name().c_str()) : "";
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A copy of the build's game root with a skirmish game time of one minute at the least and by
// default; the settings read from the loose files.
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
        edited += line + '\n';
    }
    ASSERT_EQ(changed, 1) << "one game_time line in " << parameters;
    testsupport::writeFile(parameters, edited);
}

// One side of the battle: its script of steps, one at most a frame, each when its wait is over.
class Side : public GuiUpdateResponder
{
public:
    Side(bool host, const fs::path& folder) : host_(host), folder_(folder), name_(host ? "host" : "joiner") {}

    void update() override;
    std::string log() const { return log_.str(); }
    void reportPhases() const;

    std::vector<std::string> failures;
    int frame = 0;
    bool reachedEnd = false;

private:
    struct Step
    {
        std::string label;
        std::function<bool()> ready;
        std::function<void()> act;
        int frameBound;
        double secondBound;
    };

    const VLGuiContextSequencer* sequencer() const { return GameApp::instance().sequencer(); }
    std::string current() const { return contextName(sequencer()); }
    const GuiContext* context() const { return sequencer() ? sequencer()->context() : nullptr; }
    std::string other() const { return host_ ? "joiner" : "host"; }
    const char* player() const { return host_ ? "Hana" : "Jo"; }
    const char* otherPlayer() const { return host_ ? "Jo" : "Hana"; }

    // Script builders.
    void then(const std::string& label, std::function<void()> act);
    void until(const std::string& label, std::function<bool()> ready, int frames = waitFrames,
               double seconds = waitSeconds);
    void pause(int frames);
    void waitFor(const std::string& name, int settle = 3);
    void waitForMeeting(const std::string& name);
    void signal(const std::string& name);
    void check(const std::string& label, std::function<std::string()> fault);
    void picture(const std::string& label);
    void moveTo(std::function<Spot()> place);
    void click(Spot spot);
    void click(std::function<Spot()> place);
    void key(SDL_Scancode code, bool down);
    void tap(SDL_Scancode code);
    void type(const std::string& text);
    void typeInto(Spot box, const std::string& text);
    void phase(const std::string& name);

    void pushPointer(Spot spot);
    void pushButton(int which, bool down);
    void fail(const std::string& what);

    void plan();
    void connect();
    void lobby();
    void chat();
    void slots();
    void start();
    void battle();
    void gameOver();
    void leave();

    // The screens the steps read.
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
    const VLGuiQBMPInGameContext& battleContext() const
    {
        return *static_cast<const VLGuiQBMPInGameContext*>(context());
    }
    const VLGuiMultiplayerPlayerData* ownRecord(const VLGuiMultiplayerDataStore& store) const;
    // "race ring" of slots 1 and 2 as this side shows them.
    std::string rings() const;
    // Waits until this side's rings are the other side's, written in the meeting.
    void sameRings(const std::string& meeting);

    void writeOutcome();
    std::string actors() const;

    bool host_;
    fs::path folder_;
    std::string name_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int stepFrame_ = -1;
    Clock::time_point stepStart_;
    int lastActed_ = -1;
    int pictures_ = 0;
    Spot pointer_{0, 0};
    std::string lastContext_;
    std::ostringstream log_;
    bool planned_ = false;
    const Clock::time_point start_ = Clock::now();
    std::vector<std::pair<std::string, double>> phases_;
    Clock::time_point chatArrived_{};
    // The frame and time at which this side's store first held both humans loaded.
    int loadedFrame_ = -1;
    bool waitedShowingOther_ = false;
};

void Side::fail(const std::string& what)
{
    failures.push_back(name_ + ": " + what);
    log_ << frame << ' ' << since(start_) << " FAILED " << what << '\n';
}

void Side::update()
{
    ++frame;
    if (!planned_)
    {
        planned_ = true;
        plan();
    }
    const std::string name = current();
    if (name != lastContext_)
    {
        log_ << frame << ' ' << since(start_) << " context " << name << '\n';
        lastContext_ = name;
    }
    // While the load waits: whether the other player's slot shows, and when both are loaded.
    if (name == "VLGuiQBMPGameLoadingContext")
    {
        const auto& loading = *static_cast<const VLGuiQBMPGameLoadingContext*>(context());
        if (const VLGuiQBMPGameLoadingScreen* pScreen = loading.screen(); pScreen && pScreen->waited())
            for (std::size_t i = 0; i < 2; ++i)
                if (pScreen->slot(i).isShowing() && has(pScreen->slot(i).nameText(), otherPlayer()))
                    waitedShowingOther_ = true;
    }
    if (loadedFrame_ < 0 && name.rfind("VLGuiQBMP", 0) == 0 && name != "VLGuiQBMPConnTypeMenuContext")
    {
        const VLGuiMultiplayerDataStore* pStore = nullptr;
        if (name == "VLGuiQBMPGameLoadingContext")
            pStore = static_cast<const VLGuiQBMPGameLoadingContext*>(context())->dataStore();
        if (pStore)
        {
            std::size_t loaded = 0;
            for (const auto& [id, record] : pStore->players())
                loaded += record.isAI == 0 && record.preplayStatus == 5 ? 1 : 0;
            if (loaded == 2)
            {
                loadedFrame_ = frame;
                log_ << frame << ' ' << since(start_) << " status 5 for both players\n";
            }
        }
    }
    if (next_ >= steps_.size() || frame <= lastActed_)
        return;
    Step& step = steps_[next_];
    if (stepFrame_ < 0)
    {
        stepFrame_ = frame;
        stepStart_ = Clock::now();
    }
    if (step.ready())
    {
        lastActed_ = frame;
        stepFrame_ = -1;
        const std::function<void()> act = step.act;
        ++next_;
        act();
        return;
    }
    const int frames = frame - stepFrame_;
    const double seconds = since(stepStart_);
    if (frames > step.frameBound || seconds > step.secondBound)
    {
        fail("step \"" + step.label + "\" still waiting after " + std::to_string(frames) + " frames and " +
             std::to_string(int(seconds)) + " s, at " + current());
        // The last picture, then the game ends.
        if (VLGuiManager::instance().renderEnabled())
        {
            const rentest::Frame shot = rentest::readBack();
            platform::gfx::writePngFile((folder_ / (name_ + "_timed_out.png")).string(), shot.width, shot.height,
                                        shot.pixels, false);
        }
        steps_.resize(next_);
        steps_.push_back({"end", [] { return true; }, [] { GameApp::instance().quit(); }, 1, 1.0});
    }
}

void Side::then(const std::string& label, std::function<void()> act)
{
    steps_.push_back({label, [] { return true; }, std::move(act), 1, 1.0});
}

void Side::until(const std::string& label, std::function<bool()> ready, int frames, double seconds)
{
    steps_.push_back({label, std::move(ready),
                      [this, label] { log_ << frame << ' ' << since(start_) << " done: " << label << '\n'; },
                      frames, seconds});
}

void Side::pause(int frames)
{
    const auto pFrom = std::make_shared<int>(-1);
    steps_.push_back({"frames", [this, pFrom, frames] {
                          if (*pFrom < 0)
                              *pFrom = frame;
                          if (frame - *pFrom < frames)
                              return false;
                          *pFrom = -1;
                          return true;
                      },
                      [] {}, frames + 10, waitSeconds});
}

void Side::waitFor(const std::string& name, int settle)
{
    until("context " + name, [this, name] { return current() == name; });
    if (settle > 0)
        pause(settle);
    picture(name.substr(std::string("VLGui").size(), name.size() - std::string("VLGuiContext").size()));
}

void Side::waitForMeeting(const std::string& name)
{
    until("meeting " + name, [name] { return testsupport::hasMeeting(name); });
}

void Side::signal(const std::string& name)
{
    then("signal " + name, [name] { testsupport::signalMeeting(name); });
}

void Side::check(const std::string& label, std::function<std::string()> fault)
{
    then(label, [this, label, fault] {
        const std::string what = fault();
        if (!what.empty())
            fail(label + ": " + what);
    });
}

void Side::picture(const std::string& label)
{
    then("picture", [this, label] {
        if (!VLGuiManager::instance().renderEnabled())
            return;
        char number[16];
        std::snprintf(number, sizeof number, "_%02d_", ++pictures_);
        const rentest::Frame shot = rentest::readBack();
        const std::string path = (folder_ / (name_ + number + label + ".png")).string();
        if (!platform::gfx::writePngFile(path, shot.width, shot.height, shot.pixels, false))
            fail("no picture " + path);
    });
}

void Side::phase(const std::string& name)
{
    then("phase " + name, [this, name] { phases_.emplace_back(name, since(start_)); });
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

void Side::pushPointer(Spot spot)
{
    pointer_ = spot;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = GameApp::instance().window().id();
    event.motion.x = spot.x;
    event.motion.y = spot.y;
    SDL_PushEvent(&event);
}

void Side::pushButton(int which, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = GameApp::instance().window().id();
    event.button.button = std::uint8_t(which);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = pointer_.x;
    event.button.y = pointer_.y;
    SDL_PushEvent(&event);
}

void Side::moveTo(std::function<Spot()> place)
{
    then("move", [this, place] { pushPointer(place()); });
}

// The pointer there, two frames for its target to be picked, then a press and a release.
void Side::click(std::function<Spot()> place)
{
    moveTo(std::move(place));
    pause(2);
    then("press", [this] { pushButton(SDL_BUTTON_LEFT, true); });
    then("release", [this] { pushButton(SDL_BUTTON_LEFT, false); });
    pause(2);
}

void Side::click(Spot spot)
{
    click([spot] { return spot; });
}

void Side::key(SDL_Scancode code, bool down)
{
    then("key", [code, down] {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = GameApp::instance().window().id();
        event.key.keysym.scancode = code;
        SDL_PushEvent(&event);
    });
}

void Side::tap(SDL_Scancode code)
{
    key(code, true);
    key(code, false);
}

// A character a frame, as typed text.
void Side::type(const std::string& text)
{
    for (const char c : text)
        then("type", [c] {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.windowID = GameApp::instance().window().id();
            event.text.text[0] = c;
            SDL_PushEvent(&event);
        });
}

// The pointer onto the edit box, what it holds deleted, then the text.
void Side::typeInto(Spot box, const std::string& text)
{
    moveTo([box] { return box; });
    pause(2);
    tap(SDL_SCANCODE_END);
    for (int i = 0; i < 24; ++i)
        tap(SDL_SCANCODE_BACKSPACE);
    type(text);
    pause(2);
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

void Side::sameRings(const std::string& meeting)
{
    waitForMeeting(meeting);
    until("rings of " + meeting, [this, meeting] { return rings() == readMeeting(meeting); });
}

void Side::plan()
{
    // The start-up: Space ends the ident, a click the publisher's film, Return the intro.
    waitFor("VLGuiZareBrenwickIdentContext", 10);
    tap(SDL_SCANCODE_SPACE);
    waitFor("VLGuiZareOrvaneContext", 10);
    click(Spot{320, 240});
    waitFor("VLGuiZareContext", 10);
    tap(SDL_SCANCODE_RETURN);
    waitFor("VLGuiMainMenuContext");
    phase("start-up");
    connect();
    phase("connection");
    lobby();
    chat();
    slots();
    phase("lobby");
    start();
    phase("set-up and load");
    battle();
    phase("battle");
    gameOver();
    leave();
    phase("game over and leaving");
}

// Quick Battle, Multiplayer, the name, OK; the host creates "demo", the joiner lists the host's
// games once it has, and joins.
void Side::connect()
{
    click(QUICK_BATTLE);
    waitFor("VLGuiQuickBattleMenuContext");
    click(MULTIPLAYER);
    waitFor("VLGuiQBMPConnTypeMenuContext");
    typeInto(NAME_BOX, player());
    picture("name_typed");
    click(CONNECTION_OK);
    waitFor("VLGuiQBMPGameSelectMenuContext");
    if (host_)
    {
        click(CREATE);
        until("create popup", [this] { return selectionMenu().createGamePopup() != nullptr; });
        typeInto(GAME_NAME_BOX, "demo");
        picture("game_named");
        click(CREATE_OK);
        waitFor("VLGuiQBMPOptionsMenuContext");
        check("as host", [this] { return optionsMenu().isHost() ? "" : "the options menu is not the host's"; });
        signal("host-options");
        return;
    }
    waitForMeeting("host-options");
    click(LIST_GAMES);
    until("address popup", [this] { return selectionMenu().tcpipPopup() != nullptr; });
    typeInto(HOST_BOX, "127.0.0.1");
    picture("address_typed");
    // Return in the box acts as OK.
    tap(SDL_SCANCODE_RETURN);
    until("demo listed", [this] {
        const VLGuiListBox& list = selectionMenu().listBox();
        return list.size() == 1 && plain(list.itemText(0)) == "demo";
    });
    pause(2);
    picture("demo_listed");
    click([] { return listEntrySpot("Quick_Battle_Multiplayer_Game_Selection_Menu", "List_Frame", 0); });
    check("demo chosen", [this] {
        return selectionMenu().listBox().selectedIndex() == 0 ? "" : "the entry of demo is not selected";
    });
    click(JOIN);
    waitFor("VLGuiQBMPOptionsMenuContext");
    check("as client", [this] {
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
    pause(3);
    picture("both_players");
    // The line typed next is shown by the options menu only once the other side has one.
    signal(name_ + "-in-lobby");
    waitForMeeting(other() + "-in-lobby");
}

// Each types a line to everybody; the other's display shows it within a second of its arrival.
void Side::chat()
{
    const std::string line = std::string("hi ") + otherPlayer();
    const std::string theirs = std::string("hi ") + player();
    const auto say = [this, line] {
        check("line closed", [this] {
            const VLGuiChatLine* pLine = optionsMenu().messageDisplay().chatLine();
            return !pLine ? "no chat line" : pLine->isOpen() ? "the chat line is open before F4" : "";
        });
        tap(SDL_SCANCODE_F4);
        pause(2);
        check("line open", [this] {
            const VLGuiChatLine* pLine = optionsMenu().messageDisplay().chatLine();
            return pLine && pLine->isOpen() && pLine->hasFocus() && pLine->recipientMode() == VLGuiChatLine::EVERYBODY
                       ? ""
                       : "F4 did not open the line to everybody with the focus";
        });
        type(line);
        pause(2);
        picture("chat_typed");
        tap(SDL_SCANCODE_RETURN);
        pause(2);
        picture("chat_sent");
    };
    const auto hear = [this, theirs] {
        until("line of the other", [this, theirs] {
            VLGuiMultiplayerDataStore& store = lobbyStore();
            if (chatArrived_ == Clock::time_point{})
                for (const VLGuiChatHistoryEntry& entry : store.chatHistory())
                    if (text(entry.text()) == theirs)
                        chatArrived_ = Clock::now();
            return chatArrived_ != Clock::time_point{} && has(optionsMenu().messageDisplay().shownText(), theirs);
        });
        check("shown within a second", [this] {
            const double late = since(chatArrived_);
            chatArrived_ = {};
            return late < 1.0 ? std::string() : "the line showed " + std::to_string(late) + " s after it came";
        });
        pause(2);
        picture("chat_heard");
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
    const auto step = [this](int slot, bool shift, std::uint32_t race, const std::string& meeting) {
        if (shift)
            key(SDL_SCANCODE_LSHIFT, true);
        click([slot] { return ringOf(slot); });
        if (shift)
            key(SDL_SCANCODE_LSHIFT, false);
        until("race " + std::to_string(race), [this, race] {
            const VLGuiMultiplayerPlayerData* pOwn = ownRecord(lobbyStore());
            return pOwn && pOwn->race == race;
        });
        pause(2);
        then("rings written", [this, meeting] { writeMeeting(meeting, rings()); });
        moveTo([] { return ASIDE; });
        pause(2);
        picture("race_" + std::to_string(race));
    };
    const int own = host_ ? 0 : 1;
    const std::uint32_t race = host_ ? 1 : 2;
    const auto watch = [this](const std::string& meeting) {
        sameRings(meeting);
        pause(2);
        picture("seen_" + meeting);
    };
    if (host_)
    {
        step(own, false, 3, "host-ring-3");
        step(own, true, race, "host-ring-back");
        watch("joiner-ring-3");
        watch("joiner-ring-back");
    }
    else
    {
        watch("host-ring-3");
        watch("host-ring-back");
        step(own, false, 3, "joiner-ring-3");
        step(own, true, race, "joiner-ring-back");
    }
}

// The host's win conditions and items, which the joiner's lists follow; the joiner ready, the
// host's start; each side's portmanteau, then the load until both are in.
void Side::start()
{
    using Menu = VLGuiQBMPOptionsMenu;
    if (host_)
    {
        click(TIMED_GAME_ENTRY);
        click(IN_CHARACTER_ENTRY);
        check("settings", [this] {
            const VLGuiMultiplayerDataStore& store = lobbyStore();
            return store.winConditions() == 1 && store.magicItemsType() == 2 && store.gameTime() == 1
                       ? std::string()
                       : "win conditions " + std::to_string(store.winConditions()) + ", magic items type " +
                             std::to_string(store.magicItemsType()) + ", game time " + std::to_string(store.gameTime());
        });
        moveTo([] { return ASIDE; });
        pause(2);
        picture("settings_chosen");
        signal("host-settings");
        until("the joiner ready", [this] {
            return optionsMenu().proceedText() == 10248u && !optionsMenu().proceedButton().isDisabled();
        });
        pause(2);
        picture("may_start");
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
        pause(2);
        picture("settings_followed");
        click(LOBBY_PROCEED);
        until("ready", [this] { return optionsMenu().proceedText() == 10249u; });
        moveTo([] { return ASIDE; });
        pause(2);
        picture("ready");
    }
    waitFor("VLGuiQBMPPortmanteauContext", 10);
    click(PORTMANTEAU_PROCEED);
    until("the load", [this] { return current() == "VLGuiQBMPGameLoadingContext"; });
    pause(1);
    picture("loading");
    until("context VLGuiQBMPInGameContext", [this] { return current() == "VLGuiQBMPInGameContext"; }, battleFrames,
          waitSeconds);
    check("both loaded first", [this] {
        return loadedFrame_ > 0 && loadedFrame_ < frame ? ""
                                                        : "the battle came before this side saw both players loaded";
    });
    check("countdown", [this] {
        VLGuiIngameOverlay* pOverlay = battleContext().ingame().overlay();
        if (!pOverlay || !pOverlay->countdownTimer())
            return std::string("no countdown");
        const double remaining = pOverlay->countdownTimer()->remainingTime();
        log_ << frame << ' ' << since(start_) << " countdown " << remaining << '\n';
        return remaining > 55.0 && remaining <= 60.0 ? std::string()
                                                     : "the countdown starts at " + std::to_string(remaining);
    });
    pause(5);
    picture("battle");
}

void Side::battle()
{
    until("context VLGuiQBMPGameOverMenuContext", [this] { return current() == "VLGuiQBMPGameOverMenuContext"; },
          battleFrames, battleSeconds);
}

// The menus' outcome and entries, then the world once everything each side sent has arrived.
void Side::gameOver()
{
    pause(8);
    moveTo([] { return ASIDE; });
    pause(2);
    picture("game_over");
    then("outcome", [this] { writeOutcome(); });
    signal(name_ + "-over");
    waitForMeeting(other() + "-over");
    // The logic's counts, written after this side handled what came; settled when each side has
    // received what the other sent.
    until("messages through", [this] {
        const VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
        if (!pBroker)
            return true;
        writeMeeting(name_ + "-counts", std::to_string(pBroker->sentCount()) + ' ' +
                                            std::to_string(pBroker->receivedCount()));
        unsigned otherSent = 0, otherReceived = 0;
        return std::sscanf(readMeeting(other() + "-counts").c_str(), "%u %u", &otherSent, &otherReceived) == 2 &&
               otherSent == pBroker->receivedCount() && otherReceived == pBroker->sentCount();
    });
    then("actors", [this] {
        testsupport::writeFile(folder_ / "actors.txt", actors());
        const VLLogMessageBroker* pBroker = VLLogNetwork::instance().messageBroker();
        const auto* pMenu = static_cast<const VLGuiQBMPGameOverMenuContext*>(context());
        std::ostringstream dropped;
        dropped << "logic " << (pBroker ? pBroker->droppedCount() : 0u) << " gui "
                << (pMenu->dataStore() ? pMenu->dataStore()->messageBroker().droppedCount() : 0u) << '\n';
        testsupport::writeFile(folder_ / "dropped.txt", dropped.str());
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
    testsupport::writeFile(folder_ / "menu.txt", menu.str());
    const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
    const char* outcome = !pSheet                                           ? "none"
                          : pSheet->outcome() == VLLogScoreSheet::VICTORY ? "victory"
                          : pSheet->outcome() == VLLogScoreSheet::DEFEAT  ? "defeat"
                          : pSheet->outcome() == VLLogScoreSheet::DRAW    ? "draw"
                                                                          : "not concluded";
    testsupport::writeFile(folder_ / "outcome.txt", std::string(outcome) + '\n');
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
    click(GAME_OVER_EXIT);
    waitFor("VLGuiQBMPGameSelectMenuContext");
    check("name kept", [this] {
        const auto* pContext = static_cast<const VLGuiQBMPGameSelectMenuContext*>(context());
        const std::string kept = pContext->dataStore() ? text(pContext->dataStore()->playerName()) : "(no store)";
        return kept == player() ? "" : "the player's name is \"" + kept + "\"";
    });
    click(SELECTION_BACK);
    waitFor("VLGuiQBMPConnTypeMenuContext");
    click(CONNECTION_BACK);
    waitFor("VLGuiQuickBattleMenuContext");
    click(QUICK_BATTLE_BACK);
    waitFor("VLGuiMainMenuContext");
    click(QUIT);
    pause(4);
    picture("quit_question");
    click(YES);
    then("end", [this] { reachedEnd = true; });
}

// One side in this process: its folders, its game root and settings, then the game.
void runSide(bool host)
{
    const std::string name = host ? "host" : "joiner";
    const fs::path folder = testsupport::testRoot() / name;
    fs::create_directories(folder);
    for (const char* pName : {"config", "data", "cache"})
        fs::create_directories(folder / pName);
    setenv("VELMORA2_CONFIG_DIR", (folder / "config").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (folder / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (folder / "cache").c_str(), 1);
    makeGameRoot(folder / "gameroot");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    fs::current_path(folder / "gameroot");
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
    // The edited settings count only when read from the folder.
    registry.setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);

    Side side(host, folder);
    GameApp& app = GameApp::instance();
    app.runApplication("");
    const auto start = Clock::now();
    const int status = app.run();
    std::printf("%s: %d frames in %.1f s, exit status %d\n", name.c_str(), side.frame, since(start), status);
    side.reportPhases();
    testsupport::writeFile(folder / "log.txt", side.log());
    if (!side.failures.empty())
        std::printf("%s log:\n%s", name.c_str(), side.log().c_str());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(side.reachedEnd);
    for (const std::string& failure : side.failures)
        ADD_FAILURE() << failure;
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

// "actor <id> <class> race <race>" of each line, the hit points apart.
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

TEST(MultiplayerRoadSide, Run)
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
            const int status = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=MultiplayerRoadSide.Run"},
                                                       {"VL2_TEST_CHILD=1", std::string(sideVariable) + "=" + name},
                                                       &out);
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
        std::istringstream out(run->second);
        for (std::string line; std::getline(out, line);)
            if (line.find(" phases:") != std::string::npos || line.find(" frames in ") != std::string::npos)
                std::printf("%s\n", line.c_str());
        testsupport::writeFile(testsupport::testRoot() / name / "output.txt", run->second);
        EXPECT_EQ(run->first, 0) << name << ":\n" << run->second;
    }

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
    EXPECT_EQ(contentsOf("host", "dropped.txt"), "logic 0 gui 0\n");
    EXPECT_EQ(contentsOf("joiner", "dropped.txt"), "logic 0 gui 0\n");
}
