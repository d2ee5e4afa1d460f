#pragma once
// Window events pushed into SDL's queue for a window of the window layer, as a player's keyboard and
// mouse make them, and the layer's events handed to the devices.

#include "devices/windowinput.hpp"

#include "platform/window/window.hpp"

#include <SDL.h>

#include <string>

namespace devtest
{
// A hidden window of the window layer, which is started with it and shut down after it.
class HiddenWindow
{
public:
    HiddenWindow()
    {
        platform::window::WindowConfig config;
        config.hidden = true;
        made_ = platform::window::initialise(&reason_) && window_.create(config, &reason_);
    }
    ~HiddenWindow()
    {
        window_.destroy();
        platform::window::shutdown();
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    bool made() const { return made_; }
    const std::string& reason() const { return reason_; }
    const platform::window::Window& window() const { return window_; }

private:
    platform::window::Window window_;
    std::string reason_;
    bool made_ = false;
};

inline void pushKey(const platform::window::Window& window, SDL_Scancode scancode, bool down, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window.id();
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

inline void pushMotion(const platform::window::Window& window, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window.id();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// The left button, with the pointer at (x, y).
inline void pushButton(const platform::window::Window& window, bool down, int x = 0, int y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window.id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// Typed text, as an input method hands it over.
inline void pushText(const platform::window::Window& window, const char* pUtf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window.id();
    SDL_strlcpy(event.text.text, pUtf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// Every event the window layer has, to the devices.
inline void deliverWindowInput()
{
    platform::window::Event event;
    while (platform::window::pollEvent(&event))
        devHandleWindowInput(event);
}
} // namespace devtest
