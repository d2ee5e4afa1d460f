#pragma once
// The ambient sound sources of a level: named sounds that play within areas of the map, looped
// or after random pauses, at the point nearest the listener or at random points. One manager per
// battle; the scene graph's sound manager plays the sounds on entities the sources place. It runs
// on its own pausable clock, the device clock unless one is given (the tests give their own).

#include "containers/list.hpp"
#include "containers/string.hpp"
#include "simulation/timesources.hpp"
#include "world/soundsourcetimer.hpp"

#include <memory>
#include <string_view>

class DevTime;
class MexPoint2d;
class SndSoundEntry;
class SndSourceArea;
class SndSourceManager;
class SysPathName;
class W4dEntity;

class SndLevelSource
{
public:
    enum Placement
    {
        NEAREST = 0,
        RANDOM = 1
    };

    // Takes the area; its entity is made under the manager's parent.
    SndLevelSource(SndSourceManager& manager, SndSourceArea* pArea, std::string_view soundName, Placement placement,
                   const SndSourceTimer& timer);
    SndLevelSource(const SndLevelSource&) = delete;
    SndLevelSource& operator=(const SndLevelSource&) = delete;
    ~SndLevelSource();

    void update(const MexPoint2d& listener);

    const SndSourceArea& area() const { return *pArea_; }
    const W4dEntity& entity() const { return *pEntity_; }
    const string& soundName() const { return soundName_; }
    double playingUntil() const { return playingUntil_; }

private:
    void place(const MexPoint2d& point);

    double playingUntil_ = 0.0;
    SndSourceManager& manager_;
    W4dEntity* pEntity_;
    SndSourceTimer timer_;
    string soundName_;
    SndSoundEntry* pEntry_ = nullptr;
    std::unique_ptr<SndSourceArea> pArea_;
    Placement placement_;
};

class SndSourceManager
{
public:
    explicit SndSourceManager(W4dEntity* pParent);
    SndSourceManager(W4dEntity* pParent, const DevTime& clock);
    SndSourceManager(const SndSourceManager&) = delete;
    SndSourceManager& operator=(const SndSourceManager&) = delete;
    ~SndSourceManager();

    // Takes the area.
    void addSource(SndSourceArea* pArea, std::string_view soundName, SndLevelSource::Placement placement,
                   const SndSourceTimer& timer);
    // Once a frame: the sources whose box holds the listener play and move.
    void update();

    double time() const { return time_; }
    W4dEntity* parent() const { return pParent_; }
    PhysTimer& clock() { return clock_; }
    const ctl_list<SndLevelSource*>& sources() const { return sources_; }

private:
    double time_ = 0.0;
    PhysTimer clock_;
    W4dEntity* pParent_;
    ctl_list<SndLevelSource*> sources_;
};

// Reads one level sound source file into the manager: false when the file does not exist or a
// line ends the reading; the sources read before stay.
bool readSoundSources(const SysPathName& path, SndSourceManager& manager);
