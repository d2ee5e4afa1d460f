#pragma once
// VLGuiFilmContext: a screen context that plays a film and then hands over to the next context.
// It shows its dialog's scene (the scaffold root: camera, lights, environment) and plays the film
// that the first token of the property "Movie" of the dialog's item "Zare" names, at its own
// size, its sound on when it has sound, drawn each frame from the top-left corner of the screen
// (stretched when it is not the screen's size). A film with sound plays at the louder of the game
// options "music volume x 1000" and "soundfx volume x 1000", as a fraction of the wave output's
// volume, which goes back to what it was when the film ends.
//
// The film stops at its end or at the stop input of the context. A film that cannot be opened
// (no "Movie", a missing file, an extension that is not a film's) leaves no player, and the
// context finishes in its first update. Once finished it stays finished.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <memory>
#include <string_view>

class DevMixerLine;
class FlicMoviePlayer;
class VLGuiScaffoldRoot;

class VLGuiFilmContext : public GuiContext, public GuiUpdateResponder
{
public:
    ~VLGuiFilmContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // The film's sound cut, the player and then the mixer line deleted (the wave output gets its
    // volume back), then the next context built.
    GuiContext* createNextContext() final;
    void update() override;

    // Null when no film could be opened.
    const FlicMoviePlayer* player() const { return pPlayer_.get(); }
    // Null unless the film has sound.
    const DevMixerLine* mixerLine() const { return pMixerLine_.get(); }

protected:
    // Renders one frame of the dialog's scene once the film is set up.
    explicit VLGuiFilmContext(std::string_view dialogName);
    // Renders that frame only when asked to.
    VLGuiFilmContext(std::string_view dialogName, bool renderFirstFrame);

    // Asked once a frame while the film plays.
    virtual bool stopRequested() = 0;
    // The caller owns it.
    virtual GuiContext* nextContext() = 0;

    // The start-up films' stop input: any key or the left or right mouse button down.
    static bool anyKeyOrButtonDown();
    static bool mouseButtonDown();

private:
    std::unique_ptr<VLGuiScaffoldRoot> pRoot_;
    bool finished_ = false;
    std::unique_ptr<FlicMoviePlayer> pPlayer_;
    std::unique_ptr<DevMixerLine> pMixerLine_;
};
