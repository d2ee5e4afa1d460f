// The start-up films through the window: the chain from the studio ident to the main menu, the
// skip by a key held down, the film sound's share of the wave output, and films that cannot be
// opened.

#include "game/screens/frontend/filmcontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/frontend/zarebrenwickidentcontext.hpp"

#include "game/logic/scenario/options.hpp"

#include "devices/mixerline.hpp"
#include "movies/movieplayer.hpp"

#include "platform/audio/audio.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

using frontendtest::Flow;
using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
using Clock = std::chrono::steady_clock;

// The wave output's volume as the mixer keeps it, 0 to 65535.
std::uint32_t waveVolume()
{
    return platform::audio::mixerLineVolume(DevMixerLine::WAVE_OUT, 0);
}

void setWaveVolume(std::uint32_t value)
{
    for (int channel = 0; channel < 2; ++channel)
        platform::audio::setMixerLineVolume(DevMixerLine::WAVE_OUT, channel, value);
}

// What a frame of each context showed: its first and last wave volume and how long it ran.
struct Seen
{
    std::uint32_t firstVolume = 0;
    std::uint32_t lastVolume = 0;
    bool hasLine = false;
    bool hasPlayer = false;
    int frames = 0;
    Clock::time_point start;
    double seconds = 0;
};
} // namespace

TEST(VLGuiFilms, TheStartUpFilmsPlayInTurnAndLeadToTheMainMenuTheIntroAtTheLouderGameVolume)
{
    screentest::runScreen([](ScreenApp& app) {
        VLLogOptions::instance().setIntegerValue(VLLogOptions::MUSIC_VOLUME, 500);
        VLLogOptions::instance().setIntegerValue(VLLogOptions::SOUNDFX_VOLUME, 300);
        constexpr std::uint32_t opened = 40000;
        setWaveVolume(opened);

        std::map<std::string, Seen> seen;
        Flow flow(new VLGuiZareBrenwickIdentContext(), app);
        flow.onFrame = [&] {
            const std::string name = flow.current();
            if (name.empty())
                return;
            const bool first = seen.find(name) == seen.end();
            Seen& s = seen[name];
            const auto now = Clock::now();
            if (first)
            {
                s.start = now;
                s.firstVolume = waveVolume();
                if (const auto* pFilm = dynamic_cast<const VLGuiFilmContext*>(flow.sequencer().context()))
                {
                    s.hasLine = pFilm->mixerLine() != nullptr;
                    s.hasPlayer = pFilm->player() != nullptr;
                }
            }
            s.lastVolume = waveVolume();
            s.seconds = std::chrono::duration<double>(now - s.start).count();
            ++s.frames;
        };
        // A picture of each film a second in.
        std::string pictured;
        for (int i = 0; i < 200000 && flow.current() != "VLGuiMainMenuContext"; ++i)
        {
            app.frame();
            const std::string name = flow.current();
            if (name != pictured && seen.count(name) && seen[name].seconds >= 1.0)
            {
                const rentest::Frame frame = screentest::picture(name);
                pictured = name;
                // The films fill the screen: its corners are the film's, not the white of an
                // unlit dialog.
                EXPECT_LT(ft::brightness(frame.at(4, 4)), 600) << name << ": " << ft::rgb(frame.at(4, 4));
            }
        }
        app.frames(2);
        screentest::picture("after_the_films");

        const std::vector<std::string> expected{"VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext",
                                                "VLGuiZareContext", "VLGuiMainMenuContext"};
        EXPECT_EQ(flow.names, expected);
        EXPECT_LE(flow.deepestStack, 1u);
        for (const char* pFilm : {"VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext", "VLGuiZareContext"})
        {
            SCOPED_TRACE(pFilm);
            EXPECT_TRUE(seen[pFilm].hasPlayer);
            // Each film runs to its end, 2 s; a loaded machine may take longer.
            EXPECT_GE(seen[pFilm].seconds, 1.7);
            EXPECT_LT(seen[pFilm].seconds, 60.0);
        }
        // The silent films open no line and leave the volume alone; the intro plays at
        // max(500, 300) / 1000 of it.
        for (const char* pFilm : {"VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext"})
        {
            EXPECT_FALSE(seen[pFilm].hasLine) << pFilm;
            EXPECT_EQ(seen[pFilm].firstVolume, opened) << pFilm;
            EXPECT_EQ(seen[pFilm].lastVolume, opened) << pFilm;
        }
        EXPECT_TRUE(seen["VLGuiZareContext"].hasLine);
        EXPECT_NEAR(double(seen["VLGuiZareContext"].firstVolume), opened * 0.5, 2.0);
        EXPECT_NEAR(double(seen["VLGuiZareContext"].lastVolume), opened * 0.5, 2.0);
        EXPECT_EQ(seen["VLGuiMainMenuContext"].firstVolume, opened) << "the line gave its volume back";
    });
}

TEST(VLGuiFilms, AKeyOrAMouseButtonHeldDownThroughTheIdentEndsTheOtherFilmsAtTheirFirstFrame)
{
    screentest::runScreen([](ScreenApp& app) {
        struct Case
        {
            const char* pInput;
            std::function<void(bool)> hold;
        };
        const std::vector<Case> cases{
            {"Space", [&app](bool down) { app.key(SDL_SCANCODE_SPACE, down); }},
            {"left button", [&app](bool down) { app.mouseButton(SDL_BUTTON_LEFT, down); }},
            {"right button", [&app](bool down) { app.mouseButton(SDL_BUTTON_RIGHT, down); }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.pInput);
            Flow flow(new VLGuiZareBrenwickIdentContext(), app);
            std::map<std::string, int> frames;
            flow.onFrame = [&] { ++frames[flow.current()]; };
            app.frames(3);
            EXPECT_EQ(flow.current(), "VLGuiZareBrenwickIdentContext");
            c.hold(true);
            EXPECT_TRUE(flow.runUntil("VLGuiMainMenuContext", 20));
            c.hold(false);
            app.frame();
            const std::vector<std::string> expected{"VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext",
                                                    "VLGuiZareContext", "VLGuiMainMenuContext"};
            EXPECT_EQ(flow.names, expected);
            EXPECT_LE(frames["VLGuiZareOrvaneContext"], 2) << "one update to see the input, one to change";
            EXPECT_LE(frames["VLGuiZareContext"], 2);
        }
    });
}

namespace
{
// A film context over a dialog of the test's own, leading to the main menu.
class TestFilm : public VLGuiFilmContext
{
public:
    explicit TestFilm(std::string_view dialog) : VLGuiFilmContext(dialog) {}
    string name() const override { return "TestFilm"; }

protected:
    bool stopRequested() override { return false; }
    GuiContext* nextContext() override { return new VLGuiMainMenuContext(); }
};
} // namespace

TEST(VLGuiFilms, AFilmThatCannotBeOpenedFinishesItsContextInItsFirstUpdateTouchingNoVolume)
{
    screentest::runScreen([](ScreenApp& app) {
        // A file that is a film under an extension that is not a film's.
        std::filesystem::copy_file("movies/ident.avi", "movies/ident.flv");
        screentest::readDialogs("dialog Missing_Film\n{\n    item Zare\n    {\n        Movie movies/missing.avi\n    }\n}\n"
                                "dialog Unknown_Kind\n{\n    item Zare\n    {\n        Movie movies/ident.flv\n    }\n}\n"
                                "dialog No_Movie\n{\n    item Zare\n    {\n        Title none\n    }\n}\n"
                                "dialog Empty_Movie\n{\n    item Zare\n    {\n        Movie\n    }\n}\n");
        setWaveVolume(30000);
        for (const char* pDialog : {"Missing_Film", "Unknown_Kind", "No_Movie", "Empty_Movie"})
        {
            SCOPED_TRACE(pDialog);
            Flow flow(new TestFilm(pDialog), app);
            const auto& film = static_cast<const VLGuiFilmContext&>(*flow.sequencer().context());
            EXPECT_EQ(film.player(), nullptr);
            EXPECT_EQ(film.mixerLine(), nullptr);
            EXPECT_FALSE(film.isFinished());
            app.frame();
            EXPECT_TRUE(flow.runUntil("VLGuiMainMenuContext", 1)) << "finished in its first update and led on";
            EXPECT_EQ(waveVolume(), 30000u);
        }
    });
}
