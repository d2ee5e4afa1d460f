/*
 * Runs a script of steps against the live game, at most one a frame, and sends their input as SDL
 * events. Calls such as click, waitUntil and picture only append steps; update() acts on them in
 * later frames. Their counterparts movePointer, pushButton and writePicture work at once and
 * belong inside a step. The waits share one start mark, which works because only the step next in
 * line is asked whether it is ready. Failures are gathered as text while the game runs, and
 * runRoad hands them to the test once the loop has ended.
 */
#include "game/screens/core/tests/road.hpp"

#include "game/app/gameapp.hpp"
#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/guimanager.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "containers/string.hpp"
#include "gui/context.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "system/registry.hpp"

#include "libdev/render/tests/readback.hpp"
#include "platform/gfx/pngfile.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace roadtest
{
// Flips y within a window 480 high and rounds to the nearest pixel: dialog (220, 250) becomes
// window (220, 230).
Spot windowSpot(float x, float y)
{
    return {int(std::lround(x)), int(std::lround(480.0f - y))};
}

const VLGuiDialogItemData& item(const char* pDialog, const char* pTag)
{
    return VLGuiDialogDataRepository::instance().dialogData(pDialog).itemData(pTag);
}

// The offset is added before y is flipped, so a positive dy moves the spot up the screen.
Spot itemSpot(const char* pDialog, const char* pTag, float dx, float dy)
{
    const MexPoint2d p = item(pDialog, pTag).position().position();
    return windowSpot(p.x() + dx, p.y() + dy);
}

// std::stof throws where the text does not begin with a number.
float number(const VLGuiDialogItemData& data, const char* pName, std::size_t index)
{
    return std::stof(data.property(pName).at(index).c_str());
}

// The frame's position is its centre, so half its size leads to the top left corner. With a centre
// at y 250 and a height of 100 the top is 300: entry 0 lies at 286, window row 194, and entry 2 at
// 254, window row 226.
Spot listEntrySpot(const char* pDialog, const char* pFrameTag, int entry)
{
    const VLGuiDialogItemData& frame = item(pDialog, pFrameTag);
    const MexPoint2d centre = frame.position().position();
    const float width = number(frame, "Width", 0), height = number(frame, "Height", 0);
    return windowSpot(centre.x() - width / 2.0f + 46.0f, centre.y() + height / 2.0f - 14.0f - 16.0f * float(entry));
}

// Goes straight from the minimum position at 0 to the maximum at 1. The fraction is not clamped,
// so a value outside that range gives a point beyond the line's end.
Spot sliderSpot(const char* pDialog, const char* pTag, double fraction, float dy)
{
    const VLGuiDialogItemData& slider = item(pDialog, pTag);
    const float x0 = number(slider, "Min_Position", 0), y0 = number(slider, "Min_Position", 1);
    const float x1 = number(slider, "Max_Position", 0), y1 = number(slider, "Max_Position", 1);
    const float f = float(fraction);
    return windowSpot(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f + dy);
}

// Takes a null sequencer too, so it can be asked before the game has one.
std::string contextName(const VLGuiContextSequencer* pSequencer)
{
    return pSequencer && pSequencer->hasContext() ? std::string(pSequencer->context()->name().c_str()) : "";
}

std::string text(const string& s)
{
    return s.c_str();
}

void setWindowedRegistry()
{
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
}

void useOwnFolders(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const char* pName : {"config", "data", "cache"})
        std::filesystem::create_directories(folder / pName);
    // The last argument replaces a value already in the environment. The setting holds for the
    // whole process, so this has to run before the game looks its folders up.
    setenv("VELMORA2_CONFIG_DIR", (folder / "config").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (folder / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (folder / "cache").c_str(), 1);
}

// Returns only when the game's loop ends, so a script needs a step that quits the game.
int runRoad(Road& road, char run)
{
    GameApp& app = GameApp::instance();
    app.runApplication("");
    const auto start = std::chrono::steady_clock::now();
    const int status = app.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("run %c in %s: %d frames in %.1f s\n", run, road.folder().c_str(), road.frame, seconds);
    if (!road.failures.empty())
        std::printf("contexts:\n%s", road.contexts().c_str());
    EXPECT_EQ(status, 0);
    // update() does not set this when the script runs out: the road's own script has to, or the
    // test fails.
    EXPECT_TRUE(road.reachedEnd);
    for (const std::string& failure : road.failures)
        ADD_FAILURE() << "run " << run << ": " << failure;
    return status;
}

void reportLoadSteps(std::string_view sequence, unsigned version)
{
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    if (!repository.hasSequence(sequence, version))
        return;
    const BaseProgressTaskSequence* pSequence = repository.sequence(sequence, version);
    std::ostringstream out;
    for (std::size_t i = 0; i < pSequence->taskCount(); ++i)
        out << *pSequence->task(i);
    // The length is passed along because a string_view need not end in a null character.
    std::printf("load steps of %.*s:\n%s", int(sequence.size()), sequence.data(), out.str().c_str());
}

Road::Road(std::filesystem::path folder, bool pushes) : folder_(std::move(folder)), pushes_(pushes)
{
}

Road::~Road() = default;

const VLGuiContextSequencer* Road::sequencer() const
{
    return GameApp::instance().sequencer();
}

std::string Road::current() const
{
    return contextName(sequencer());
}

const GuiContext* Road::context() const
{
    return sequencer() ? sequencer()->context() : nullptr;
}

// A frame's order is fixed: the hook, the plan in the first frame, the note of the context, then
// one step. onFrame() thus runs once before there is a script, and a step that changes the context
// has it noted a frame later at the earliest.
void Road::update()
{
    ++frame;
    onFrame();
    if (!planned_)
    {
        planned_ = true;
        plan();
    }
    const std::string name = current();
    // The last name starts out empty, so nothing is noted until the first context appears. Losing
    // a context later does add a line, with an empty name.
    if (name != lastContext_)
    {
        contexts_ << frame << ' ' << name << '\n';
        lastContext_ = name;
    }
    // ready() is asked last because a wait's does more than answer: it starts the wait's clock and
    // may end the game. It must not run for an abandoned road.
    if (!abandoned_ && next_ < steps_.size() && frame > lastActed_ && steps_[next_].ready())
    {
        lastActed_ = frame;
        // The step may plan more steps, which moves the script's storage.
        const std::function<void()> act = steps_[next_].act;
        act();
        // Moves on only after the act, since planNow places its steps by next_ and counts on it
        // still meaning the acting step.
        ++next_;
    }
}

void Road::abandon(const std::string& why)
{
    // Only the first reason is kept; later calls add neither a failure nor a picture.
    if (abandoned_)
        return;
    abandoned_ = true;
    failures.push_back(why + ", at frame " + std::to_string(frame) + " in " + whereAt());
    writePicture("abandoned");
    GameApp::instance().quit();
}

void Road::step(std::string label, std::function<bool()> ready, std::function<void()> act)
{
    steps_.push_back({std::move(label), std::move(ready), std::move(act)});
}

// Though always ready, it still takes a frame of its own, so two checks in a row act in different
// frames.
void Road::check(const std::string& label, std::function<void()> body)
{
    step(
        label, [] { return true; }, std::move(body));
}

// The whole wait happens in the ready function and the act is empty. Its clock starts when the
// step is first asked, not when it is planned.
void Road::waitUntil(const std::string& label, std::function<bool()> condition, int bound, double secondBound)
{
    step(
        "wait " + label,
        [this, label, condition = std::move(condition), bound, secondBound]
        {
            if (waitStart_ < 0)
            {
                waitStart_ = frame;
                waitSince_ = std::chrono::steady_clock::now();
            }
            // Tested before the bounds, so a condition that comes true in a late frame still
            // passes. Clearing the mark lets the next wait start its own count.
            if (condition())
            {
                waitStart_ = -1;
                return true;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - waitSince_).count();
            // A wait begun at frame 100 with a bound of 3000 fails at frame 3101, the first where
            // the difference is above the bound.
            if (frame - waitStart_ > bound || (secondBound > 0.0 && seconds > secondBound))
            {
                failures.push_back("no " + label + " within the bound (" + std::to_string(frame - waitStart_) +
                                   " frames, " + std::to_string(int(seconds)) + " s), at " + whereAt());
                writePicture("no " + label);
                GameApp::instance().quit();
            }
            return false;
        },
        [] {});
}

void Road::waitFor(const std::string& name, int settle)
{
    waitUntil(name, [this, name] { return current() == name; });
    if (settle > 0)
        waitFrames(settle);
    picture(name);
}

// Counts from the frame it is first asked in: with 2 frames and a start at frame 10 it passes at
// 12, and the step after it acts at 13.
void Road::waitFrames(int frames)
{
    step(
        "frames",
        [this, frames]
        {
            if (waitStart_ < 0)
                waitStart_ = frame;
            if (frame - waitStart_ < frames)
                return false;
            waitStart_ = -1;
            return true;
        },
        [] {});
}

// Call it from within an act. The script is swapped out so that the body's steps land in an empty
// list, then swapped back and the new ones inserted. With A, B, C and B acting, planning X and Y
// gives A, B, X, Y, C. A second call in the same act puts its steps before those of the first.
void Road::planNow(const std::function<void()>& body)
{
    std::vector<Step> planned;
    std::swap(planned, steps_);
    body();
    std::swap(planned, steps_);
    steps_.insert(steps_.begin() + std::ptrdiff_t(next_ + 1), planned.begin(), planned.end());
}

void Road::startUp()
{
    // A film can end by itself on a slow machine before its key comes, which would then reach the
    // screen after it: each press soon after its film starts and only while it still runs, its
    // release after a press.
    const auto whileIn = [this](const std::string& film, std::function<void(bool down)> event) {
        // Shared by the press and release steps, which act in later frames, after this function
        // has returned.
        const auto pPressed = std::make_shared<bool>(false);
        for (const bool down : {true, false})
            check("in " + film, [this, film, event, pPressed, down] {
                // The press asks for the film to be still current. The release asks only whether
                // the press was sent, so no key stays held when the film ends between the two.
                if (!pushes_ || (down ? current() != film : !*pPressed))
                    return;
                *pPressed = down;
                event(down);
            });
    };
    // Builds the event itself because it runs inside a step: keyEvent() would only append another
    // step to the script's end.
    const auto keyIn = [this, whileIn](const std::string& film, SDL_Scancode code) {
        whileIn(film, [code](bool down) {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = GameApp::instance().window().id();
            event.key.keysym.scancode = code;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&event);
        });
    };
    waitFor("VLGuiZareBrenwickIdentContext", 6);
    keyIn("VLGuiZareBrenwickIdentContext", SDL_SCANCODE_SPACE);
    waitFor("VLGuiZareOrvaneContext", 6);
    // A button event carries the last pointer position, so the pointer is placed before the click.
    moveTo([] { return Spot{320, 240}; });
    whileIn("VLGuiZareOrvaneContext", [this](bool down) { pushButton(SDL_BUTTON_LEFT, down); });
    waitFor("VLGuiZareContext", 6);
    keyIn("VLGuiZareContext", SDL_SCANCODE_RETURN);
    waitFor("VLGuiMainMenuContext");
}

// The window's id is looked up when the step acts. A road that does not push still spends the
// frame, so its script keeps the same pace.
void Road::push(const std::string& label, std::function<void(std::uint32_t window)> event)
{
    check(label,
          [this, event = std::move(event)]
          {
              if (pushes_)
                  event(GameApp::instance().window().id());
          });
}

void Road::moveTo(Place place)
{
    check("move", [this, place = std::move(place)] { movePointer(place()); });
}

void Road::movePointer(const Spot& spot)
{
    // Kept even when nothing is pushed, so pointer() answers alike for both kinds of road.
    pointer_ = spot;
    if (!pushes_)
        return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = GameApp::instance().window().id();
    event.motion.x = spot.x;
    event.motion.y = spot.y;
    SDL_PushEvent(&event);
}

void Road::button(int which, bool down)
{
    check("button", [this, which, down] { pushButton(which, down); });
}

void Road::pushButton(int which, bool down)
{
    if (!pushes_)
        return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = GameApp::instance().window().id();
    event.button.button = std::uint8_t(which);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, however soon it follows another.
    event.button.clicks = 1;
    event.button.x = pointer_.x;
    event.button.y = pointer_.y;
    SDL_PushEvent(&event);
}

void Road::key(SDL_Scancode code)
{
    keyEvent(code, true);
    keyEvent(code, false);
}

void Road::keyEvent(SDL_Scancode code, bool down)
{
    push("key",
         [code, down](std::uint32_t window)
         {
             SDL_Event event{};
             event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
             event.key.windowID = window;
             // Only the scancode is filled in, not the key symbol.
             event.key.keysym.scancode = code;
             event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
             SDL_PushEvent(&event);
         });
}

void Road::typeText(const std::string& typed)
{
    push("text",
         [typed](std::uint32_t window)
         {
             SDL_Event event{};
             event.type = SDL_TEXTINPUT;
             event.text.windowID = window;
             // The text goes out as one event, and what does not fit its fixed buffer is cut off.
             SDL_strlcpy(event.text.text, typed.c_str(), sizeof event.text.text);
             SDL_PushEvent(&event);
         });
}

void Road::click(Place place)
{
    moveTo(std::move(place));
    waitFrames(2);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
}

void Road::click(Spot spot)
{
    click([spot] { return spot; });
}

void Road::drag(Place from, Place to, int steps)
{
    // Both ends are worked out once, in the first step, and shared with the later ones, so a drag
    // keeps its line even if the screen's items change under way.
    const auto pFrom = std::make_shared<Spot>(), pTo = std::make_shared<Spot>();
    check("drag from",
          [this, pFrom, pTo, from = std::move(from), to = std::move(to)]
          {
              *pFrom = from();
              *pTo = to();
              movePointer(*pFrom);
          });
    waitFrames(2);
    button(SDL_BUTTON_LEFT, true);
    waitFrames(2);
    // From x 100 to 200 in 4 steps the pointer goes to 125, 150, 175 and 200. Multiplying before
    // dividing keeps the whole-number division fine enough, and the last step lands exactly on the
    // end.
    for (int i = 1; i <= steps; ++i)
        check("drag",
              [this, pFrom, pTo, i, steps] {
                  movePointer(
                      Spot{pFrom->x + (pTo->x - pFrom->x) * i / steps, pFrom->y + (pTo->y - pFrom->y) * i / steps});
              });
    waitFrames(2);
    button(SDL_BUTTON_LEFT, false);
}

void Road::picture(const std::string& label)
{
    check("picture", [this, label] { writePicture(label); });
}

void Road::writePicture(const std::string& label)
{
    // Without rendering there is no frame to read; the picture number is not used up either.
    if (!VLGuiManager::instance().renderEnabled())
        return;
    char name[16];
    std::snprintf(name, sizeof name, "%02d_", ++pictures_);
    const rentest::Frame shot = rentest::readBack();
    std::string file = label;
    // A slash would name a folder. A third picture labelled "no main menu" becomes
    // 03_no_main_menu.png.
    for (char& c : file)
        if (c == ' ' || c == '\'' || c == '/')
            c = '_';
    const std::string path = (folder_ / (name + file + ".png")).string();
    // A picture that cannot be written is noted as a failure, and the road goes on.
    if (!platform::gfx::writePngFile(path, shot.width, shot.height, shot.pixels, false))
        failures.push_back("no picture " + path);
}
} // namespace roadtest
