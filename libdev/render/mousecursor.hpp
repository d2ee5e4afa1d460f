#pragma once
// The device's hardware cursor: which cursor of the device's cursor list is shown, whether the
// hardware cursor is on, and the hide count (hidden while above 0; it starts at 1). While it is
// on, a thread of its own steps the animation every 16 ms, 1/60 s at a step, and moves the
// cursor to the pointer, so that the cursor stays smooth when frames are slow.
//
// Threads: the cursor thread and the main thread share the cursor lock; the main thread takes
// it only in setCursor. The on and hide flags are atomics the thread reads at each step.
// Stopping the thread waits for it to end.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <thread>

namespace platform::gfx
{
class Device;
}

class RenAnimatedCursor;
class RenIDevice;

class RenMouseCursor
{
public:
    static constexpr float stepSeconds = 0.016666668f;
    static constexpr int stepMilliseconds = 16;

    explicit RenMouseCursor(RenIDevice* pDevice);
    // Turns the hardware cursor off when a cursor was set while it was on; the thread is stopped
    // in any case.
    ~RenMouseCursor();
    RenMouseCursor(const RenMouseCursor&) = delete;
    RenMouseCursor& operator=(const RenMouseCursor&) = delete;

    // On: visible as the hide count allows, and the cursor thread runs. Off: hidden, the thread
    // stopped.
    void enable(bool on);
    bool isEnabled() const { return enabled_.load(); }
    void showHide(bool show);
    int hideCount() const { return hideCount_.load(); }
    bool isVisible() const { return enabled_.load() && hideCount_.load() <= 0; }
    // A cursor of the device's cursor list; an index outside the list changes nothing.
    void setCursor(int index);
    bool isCursorSet() const;
    // The window's cursor request: no system cursor, and the hardware one when visible.
    void onSetCursor();

    // One step of the cursor thread: the animation moves on by stepSeconds and the cursor goes
    // to the pointer. Only while a cursor is set, the cursor is on and visible.
    void tick();
    // The frame now shown and the animation time.
    std::size_t frameIndex() const;
    float animationTime() const;
    bool isThreadRunning() const { return thread_.joinable(); }
    // The steps come only from calls of tick (tests and tools that drive the animation by
    // their own clock); no thread is started while this is on.
    void setSteppedByCaller(bool on) { steppedByCaller_ = on; }

    friend std::ostream& operator<<(std::ostream& out, const RenMouseCursor& cursor);

private:
    void startThread();
    void stopThread();
    void threadLoop();

    RenIDevice* pOwner_;
    std::atomic<bool> enabled_{false};
    std::atomic<int> hideCount_{1};

    // The cursor thread's state, under the cursor lock.
    mutable std::mutex cursorLock_;
    bool cursorSet_ = false;
    platform::gfx::Device* pD3DDevice_ = nullptr;
    const RenAnimatedCursor* pCurrentCursor_ = nullptr;
    float animationTime_ = 0.0f;
    std::size_t lastSurfaceIndex_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool steppedByCaller_ = false;
};
