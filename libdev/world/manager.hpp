#pragma once
// W4dManager: the world's clock and per-frame counters. The simulation clock writes the running
// world time; render advances the frame number that guards every per-frame cache of the entity
// tree; the render passes advance the render-pass number. It also pools every entity and link
// name and keeps the attribute mask set.

#include <cstdint>
#include <iosfwd>

class UtlAttributeMaskSet;
class UtlStringSet;
class W4dRoot;
class W4dSceneManager;

class W4dManager
{
public:
    // The first call builds the manager (and the deletion tracker it relies on).
    static W4dManager& instance();

    W4dManager(const W4dManager&) = delete;
    W4dManager& operator=(const W4dManager&) = delete;

    // The frozen time while the world is frozen, else the running time.
    double time() const { return frozen_ ? frozenTime_ : runningTime_; }
    double runningTime() const { return runningTime_; }
    double frozenTime() const { return frozenTime_; }
    bool isFrozen() const { return frozen_; }
    // The running world time, as the simulation clock writes it each frame.
    void setTime(double seconds) { runningTime_ = seconds; }
    // While frozen, every reader takes the frozen time and plans keep their finished entries.
    void freeze(double seconds);
    void unfreeze();

    // Renders through the scene manager when one is set (it is not owned); then the frame number
    // grows by 1 in either case.
    void render();
    W4dSceneManager* sceneManager() const { return pSceneManager_; }
    void sceneManager(W4dSceneManager* pManager) { pSceneManager_ = pManager; }

    // Grow forever: compare them for equality only.
    std::uint32_t frameNumber() const { return frameNumber_; }
    std::uint32_t renderPassNumber() const { return renderPassNumber_; }
    // A fresh render-pass number, for a render pass to mark what it handles.
    std::uint32_t nextRenderPassNumber() { return ++renderPassNumber_; }

    // The process-wide root (id 777), made on first use.
    W4dRoot& defaultRoot();

    UtlStringSet& nameSet() { return *pNameSet_; }
    UtlAttributeMaskSet& attributeMaskSet() { return *pAttributeMaskSet_; }
    // Takes ownership; the previous set is deleted.
    void attributeMaskSet(UtlAttributeMaskSet* pSet);

    friend std::ostream& operator<<(std::ostream&, const W4dManager&);

private:
    W4dManager();
    ~W4dManager();

    double runningTime_ = 0.0;
    double frozenTime_ = 0.0;
    W4dSceneManager* pSceneManager_ = nullptr;
    std::uint32_t renderPassNumber_ = 0;
    std::uint32_t frameNumber_ = 0;
    UtlStringSet* pNameSet_;
    UtlAttributeMaskSet* pAttributeMaskSet_;
    bool frozen_ = false;
    W4dRoot* pDefaultRoot_ = nullptr;
};
