#pragma once

// The road tests' machinery: the game's own application and frame loop driven through its window as
// a player drives it. A road is a script of steps planned before the first frame; each frame at most
// one step acts, once its wait is over. The input goes through SDL's queue into the window's pump,
// never to a handler. Where a step needs what only a later frame shows (a screen's dialogs, where
// an actor stands), it plans the steps that follow it then (`planNow`).
//
// Library screens_roadsupport: links the game application (game/app).

#include "gui/updateresponder.hpp"

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class GuiContext;
class VLGuiContextSequencer;
class VLGuiDialogItemData;
class string;

namespace roadtest
{
// Frames a wait for a context runs at most: the films and menus pass well within this.
constexpr int contextFrameBound = 3000;

// A window pixel.
struct Spot
{
    int x, y;
};

// The window pixel of a dialog point (the dialog's y runs up from its viewport's foot).
Spot windowSpot(float x, float y);
// The item of a dialog in the repository.
const VLGuiDialogItemData& item(const char* pDialog, const char* pTag);
// An item's own position, moved by the offset in dialog units.
Spot itemSpot(const char* pDialog, const char* pTag, float dx = 0.0f, float dy = 0.0f);
// The item's numeric property at the index.
float number(const VLGuiDialogItemData& data, const char* pName, std::size_t index);
// The entry of a list box: its frame's top less the first line's height, a line of 16 each.
Spot listEntrySpot(const char* pDialog, const char* pFrameTag, int entry);
// The point of a slider's line at the fraction.
Spot sliderSpot(const char* pDialog, const char* pTag, double fraction, float dy = 0.0f);

// The sequencer's current context's name; empty without one.
std::string contextName(const VLGuiContextSequencer* pSequencer);
std::string text(const string& s);

class Road;

// The step times of the progress sequence as the GUI's progress data holds them, printed; nothing
// without the sequence.
void reportLoadSteps(std::string_view sequence, unsigned version);

// The registry's user section as a windowed game on this machine has it: the company's and
// product's names, windowed mode.
void setWindowedRegistry();
// The folder, with settings, data and cache folders of its own in it, which the environment
// names for the game (VELMORA2_CONFIG_DIR, VELMORA2_DATA_DIR, VELMORA2_CACHE_DIR).
void useOwnFolders(const std::filesystem::path& folder);
// The game's application from its start-up to its end, the road driving it; the failures the road
// found, a status other than 0 and a road not driven to its end fail the test. The status.
int runRoad(Road& road, char run);

class Road : public GuiUpdateResponder
{
public:
    // Pictures go into the folder. A road that does not push replays its input from elsewhere (a
    // recording) and only watches: its steps wait and check all the same.
    explicit Road(std::filesystem::path folder, bool pushes = true);
    ~Road() override;

    void update() override;
    // Each context the road passed, a line each: the frame it was first seen at and its name.
    std::string contexts() const { return contexts_.str(); }
    // Where the pictures go.
    const std::filesystem::path& folder() const { return folder_; }

    std::vector<std::string> failures;
    int frame = 0;
    bool reachedEnd = false;

protected:
    struct Step
    {
        std::string label;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    using Place = std::function<Spot()>;

    // The script, planned in the first frame.
    virtual void plan() = 0;
    // Called each frame before the step; nothing by default.
    virtual void onFrame() {}
    // Where the road stands, for a wait's failure: the context's name by default.
    virtual std::string whereAt() const { return current(); }

    const VLGuiContextSequencer* sequencer() const;
    std::string current() const;
    const GuiContext* context() const;
    bool pushes() const { return pushes_; }

    void step(std::string label, std::function<bool()> ready, std::function<void()> act);
    // A step that acts at once.
    void check(const std::string& label, std::function<void()> body);
    // Waits, bounded in frames (and in seconds when secondBound is more than 0), until the
    // condition holds; past a bound a failure naming the label, and the game quits.
    void waitUntil(const std::string& label, std::function<bool()> condition, int bound = contextFrameBound,
                   double secondBound = 0.0);
    // Waits for the context, then for frames more; a picture of the screen then.
    void waitFor(const std::string& name, int settle = 8);
    void waitFrames(int frames);
    // The steps the body plans go right after the step acting now, before the rest of the script.
    void planNow(const std::function<void()>& body);
    // The start-up to the main menu: Space ends the ident, a click the publisher's film, Return
    // the intro; a picture of each.
    void startUp();

    // An input event, pushed when the road pushes.
    void push(const std::string& label, std::function<void(std::uint32_t window)> event);
    // Where the pointer goes is found when the step acts: the screen's dialogs exist then.
    void moveTo(Place place);
    // The pointer to a spot now.
    void movePointer(const Spot& spot);
    void button(int which, bool down);
    // A button event now, where the pointer is.
    void pushButton(int which, bool down);
    // A key pressed and released, a step each.
    void key(SDL_Scancode code);
    // A key pressed, or released: held between the two.
    void keyEvent(SDL_Scancode code, bool down);
    // The text typed, as the keyboard's text input gives it.
    void typeText(const std::string& typed);
    // The pointer there, two frames for its target to be picked, then a press and a release.
    void click(Place place);
    // A fixed window pixel. A dialog item's spot goes in a Place: the dialogs are read only after
    // the script is planned.
    void click(Spot spot);
    // The pointer there, pressed, moved there in steps, released.
    void drag(Place from, Place to, int steps = 4);
    // The frame read back into <folder>/NN_<label>.png, when its step acts; a wait that runs out
    // leaves one of the frame it ended on.
    void picture(const std::string& label);

    // Where the pointer was last sent.
    Spot pointer() const { return pointer_; }
    // The road cannot go on (the screen its steps need is gone): a failure naming why, a picture,
    // and the game quits; no step acts after it.
    void abandon(const std::string& why);
    bool abandoned() const { return abandoned_; }

    // The frame the wait now running began at; -1 between waits.
    int waitStart_ = -1;
    // When it began.
    std::chrono::steady_clock::time_point waitSince_{};

private:
    void writePicture(const std::string& label);

    Spot pointer_{0, 0};
    std::filesystem::path folder_;
    bool pushes_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int lastActed_ = -1;
    int pictures_ = 0;
    std::string lastContext_;
    std::ostringstream contexts_;
    bool planned_ = false;
    bool abandoned_ = false;
};
} // namespace roadtest
