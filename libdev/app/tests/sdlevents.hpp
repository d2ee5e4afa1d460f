#pragma once
// Window events pushed into SDL's queue for a window, as a player's keyboard and mouse make them;
// the application's pump takes them from there.

#include <SDL.h>

#include <cstdint>

namespace apptest
{
inline void pushKey(std::uint32_t windowId, SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

inline void pushMotion(std::uint32_t windowId, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

inline void pushButton(std::uint32_t windowId, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}
} // namespace apptest
