/*
 * Runs a film from opening to handover. The constructor builds the scene, then the player, then a
 * mixer line if there is sound; update() draws the film until it ends or the derived class asks to
 * stop, and createNextContext() frees the player before asking that class for the successor. A
 * null player stands for a film that did not open, which update() treats as already ended.
 */
#include "game/screens/frontend/filmcontext.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/scenario/options.hpp"

#include "devices/keyboard.hpp"
#include "devices/mixerline.hpp"
#include "devices/mouse.hpp"
#include "movies/movieplayer.hpp"
#include "system/pathname.hpp"

#include <algorithm>

namespace
{
// The player's frame surface: 32 bits, so that the films' gradients keep their colours.
constexpr RenSurfaceBuffer::Format FRAME_FORMAT = RenSurfaceBuffer::X8R8G8B8;

// The louder of the two game volumes, in thousandths.
std::int32_t gameVolume()
{
    VLLogOptions& options = VLLogOptions::instance();
    std::int32_t music = 0;
    std::int32_t effects = 0;
    options.integerValue(VLLogOptions::MUSIC_VOLUME, music);
    options.integerValue(VLLogOptions::SOUNDFX_VOLUME, effects);
    return std::max(music, effects);
}
} // namespace

VLGuiFilmContext::VLGuiFilmContext(std::string_view dialogName) : VLGuiFilmContext(dialogName, true) {}

VLGuiFilmContext::VLGuiFilmContext(std::string_view dialogName, bool renderFirstFrame)
{
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData(dialogName);
    pRoot_ = std::make_unique<VLGuiScaffoldRoot>(dialog);
    const ctl_vector<string> movie = dialog.itemData("Zare").property("Movie");
    FlicMovie::Info info;
    // The tests run left to right: front() is reached only on a non-empty list, and the player is
    // built only once info() has succeeded in giving the size and the sound flag.
    if (!movie.empty() && !movie.front().empty() && FlicMovie::info(SysPathName(movie.front()), &info))
    {
        pPlayer_ = std::make_unique<FlicMoviePlayer>(SysPathName(movie.front()), info.width, info.height, FRAME_FORMAT,
                                                     info.hasSound, AUTOMATIC);
        if (info.hasSound)
        {
            pMixerLine_ = std::make_unique<DevMixerLine>(DevMixerLine::WAVE_OUT);
            // Scales the volume the line already has: at 0.5, with music at 400 and effects at
            // 800, it becomes 0.5 * 800 / 1000 = 0.4.
            if (pMixerLine_->kind() == DevMixerLine::WAVE_OUT)
                pMixerLine_->setVolume(pMixerLine_->volume() * float(gameVolume()) / 1000.0f);
        }
    }
    if (renderFirstFrame)
        VLGuiManager::instance().renderFrame();
}

VLGuiFilmContext::~VLGuiFilmContext()
{
    pPlayer_.reset();
    pMixerLine_.reset();
    pRoot_.reset();
}

void VLGuiFilmContext::update()
{
    if (finished_)
        return;
    if (stopRequested() || !pPlayer_ || pPlayer_->finished())
    {
        finished_ = true;
        return;
    }
    pPlayer_->render(0, 0);
}

GuiContext* VLGuiFilmContext::createNextContext()
{
    // Silence comes before the player is deleted; pRoot_ is left alone, so the scene still exists
    // while the next context is built.
    if (pMixerLine_)
        pMixerLine_->setVolume(0.0f);
    pPlayer_.reset();
    pMixerLine_.reset();
    return nextContext();
}

bool VLGuiFilmContext::mouseButtonDown()
{
    const DevMouse& mouse = DevMouse::instance();
    return mouse.leftButtonPressed() || mouse.rightButtonPressed();
}

bool VLGuiFilmContext::anyKeyOrButtonDown()
{
    return DevKeyboard::instance().anyKeyPressed() || mouseButtonDown();
}
