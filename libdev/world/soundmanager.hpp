#pragma once
// W4dSoundManager: plays the sounds of the world. Sounds are scheduled by world time; at most 16
// hold a playing sample, chosen by a priority that falls with the distance from the listener;
// the listener ("ear") is placed from the camera; a sound outlives its entity where it was.
// One process-wide instance, made by w4dCreateSoundManager.

#include <cstdint>
#include <iosfwd>
#include <memory>

class MexPoint3d;
class SndDevice;
class SndSoundEntry;
class SysPathName;
class W4dEntity;
class W4dSoundManagerImpl;

class W4dSoundManager
{
public:
    // Whether w4dCreateSoundManager has run.
    static bool exists();
    // The manager; it must exist.
    static W4dSoundManager& instance();

    W4dSoundManager(const W4dSoundManager&) = delete;
    W4dSoundManager& operator=(const W4dSoundManager&) = delete;
    ~W4dSoundManager();

    // Definition files: a file that cannot be read adds nothing.
    void readDefinitions(const SysPathName& path);
    // Deletes the file's table and every sound of its definitions.
    void unloadDefinitions(const SysPathName& path);
    // From the first loaded file that knows the name; null when none does.
    SndSoundEntry* findSound(const char* name) const;

    // The length covered (the chosen sample's length times the repetitions); scheduled only when
    // it ends after the world time.
    double play(W4dEntity* pEntity, SndSoundEntry* pEntry, const double& startTime, std::uint32_t repetitions,
                std::uint32_t animationId = 0);
    // Enough repetitions to cover the wanted length.
    double playForDuration(W4dEntity* pEntity, SndSoundEntry* pEntry, const double& startTime,
                           const double& wantedLength, std::uint32_t animationId = 0);
    double play2d(SndSoundEntry* pEntry, const double& startTime);

    // Stopped sounds play out their current pass.
    void stop(W4dEntity* pEntity);
    void stop(W4dEntity* pEntity, std::uint32_t animationId);
    void remove(W4dEntity* pEntity, std::uint32_t animationId);
    void stopAll();
    void clearAll();
    // The entity goes: its sounds stay where it was.
    void dropEntity(W4dEntity* pEntity);

    // The listener.
    void useEarModel(bool on);
    bool usesEarModel() const;
    void minEarHeight(float height);
    void maxEarHeight(float height);
    void nearEarDistance(float distance);
    void farEarDistance(float distance);
    void earTarget(const MexPoint3d& target, float cameraDistance);
    void updateListener(const W4dEntity& camera);

    // The frame's sound step.
    void update();

    SndDevice& device() const;
    std::size_t nActive() const;
    std::size_t nWaiting() const;
    W4dSoundManagerImpl& implementation() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream&, const W4dSoundManager&);

private:
    friend void w4dCreateSoundManager(std::unique_ptr<SndDevice> pDevice);
    explicit W4dSoundManager(std::unique_ptr<SndDevice> pDevice);

    W4dSoundManagerImpl* pImpl_;
};

// Makes the process-wide manager over the device (once; a later call replaces nothing).
void w4dCreateSoundManager(std::unique_ptr<SndDevice> pDevice);
