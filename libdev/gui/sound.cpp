/*
 * Resolves a name to a sound entry on each call and starts it at the world's current time.
 */
#include "gui/sound.hpp"

#include "utility/textutilities.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <string>

void playGuiSound(std::string_view name)
{
    // A string_view need not end in a null character, which the c_str() calls below rely on.
    const std::string text(name);
    if (!W4dSoundManager::exists())
    {
        const std::string report = "Attempting to play '" + text + "' but the sound manager hasn't been initialised.\n";
        utlReportInformation(report.c_str());
        return;
    }
    W4dSoundManager& sounds = W4dSoundManager::instance();
    if (SndSoundEntry* pEntry = sounds.findSound(text.c_str()))
        sounds.play2d(pEntry, W4dManager::instance().time());
}
