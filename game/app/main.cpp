// The game program: base start-up, the single-instance guard, then the game's application.

#include "game/app/gameapp.hpp"

#include "base/startup.hpp"

#include "platform/system/instancelock.hpp"
#include "platform/window/window.hpp"

#include <string>

int main(int argc, char** argv)
{
    // Nothing hangs on static initialisers: the base start-up comes first.
    baseStartup();

    // The command line as one text, as the application splits it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    if (!platform::system::holdInstanceLock("HalvornMutex"))
    {
        const bool shown = platform::window::initialise();
        platform::window::messageBox("Cannot start " + commandLine,
                                     "Cannot run " + commandLine + " please check it isn't already running.");
        if (shown)
            platform::window::shutdown();
        return 0;
    }

    GameApp& app = GameApp::instance();
    app.runApplication(commandLine);
    const int status = app.run();
    platform::system::releaseInstanceLock("HalvornMutex");
    return status;
}
