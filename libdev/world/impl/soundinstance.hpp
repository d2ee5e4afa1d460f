#pragma once
// W4dSoundInstance: one scheduled sound of the sound manager: an entity sound that follows its
// entity, a detached sound that stays where its entity was, or a two-dimensional sound.

#include "maths/transform3d.hpp"

#include <cstdint>
#include <memory>

class MexPoint3d;
class SndSampleInstance;
class SndSampleSource;
class SndSoundEntry;
class W4dEntity;

class W4dSoundInstance
{
public:
    enum Mode : std::uint8_t
    {
        ENTITY_SOUND = 0,
        DETACHED_SOUND = 1,
        SOUND_2D = 2
    };

    // The two-dimensional sounds' animation id.
    static constexpr std::uint32_t NO_ANIMATION = 0xFFFFFFFFu;

    W4dSoundInstance(W4dEntity* pEntity, SndSoundEntry* pEntry, SndSampleSource* pSource, double startTime,
                     std::uint32_t repetitions, std::uint32_t animationId);
    W4dSoundInstance(SndSoundEntry* pEntry, SndSampleSource* pSource, double startTime, std::uint32_t repetitions);
    W4dSoundInstance(const W4dSoundInstance&) = delete;
    W4dSoundInstance& operator=(const W4dSoundInstance&) = delete;
    // Stops and gives back the sample; unbinds from the entity.
    ~W4dSoundInstance();

    void updatePriority(const MexPoint3d& listener);
    bool acquireSample();
    // True unless the sound is short.
    bool releaseSample();
    // Positions the sample and starts it when it has not started.
    void update3d(double now);
    void stop(double now);
    void detachFromEntity();

    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    float priority() const { return priority_; }
    bool hasSample() const { return pSample_ != nullptr; }
    bool isStarted() const { return started_; }
    bool isShort() const { return short_; }
    Mode mode() const { return mode_; }
    W4dEntity* pEntity() const { return pEntity_; }
    std::uint32_t animationId() const { return animationId_; }
    std::uint32_t repetitions() const { return repetitions_; }
    SndSoundEntry* entry() const { return pEntry_; }
    SndSampleInstance* sample() const { return pSample_; }
    double length() const;

private:
    bool placePosition(MexPoint3d* pPosition) const;

    double startTime_;
    double endTime_;
    std::uint32_t repetitions_;
    float basePriority_;
    bool distanceDependent_;
    float priority_ = 0.0f;
    SndSoundEntry* pEntry_;
    SndSampleSource* pSource_;
    SndSampleInstance* pSample_ = nullptr;
    std::uint32_t animationId_;
    W4dEntity* pEntity_ = nullptr;
    std::unique_ptr<MexTransform3d> pDetachedPlace_;
    Mode mode_;
    bool started_ = false;
    bool short_ = false;
};
