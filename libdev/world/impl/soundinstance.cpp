/*
 * Keeps one sound's schedule, its place and its claim on a playable sample. updatePriority ranks
 * it by listener distance, acquireSample and releaseSample take and return the sample, and
 * update3d places the sample and starts it once. The mode decides whether the position comes from
 * the entity, a saved transform or nowhere. An entity sound is also counted in its entity's
 * soundCount_, so creation, detaching and destruction must keep that count balanced.
 */
#include "world/impl/soundinstance.hpp"

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "sound/sample.hpp"
#include "sound/sampleinstance.hpp"
#include "sound/samplesource.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundentry.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"

#include <cmath>

namespace
{
// Sounds that start this late still count as on time.
constexpr double ON_TIME = 0.25;
// One repetition of at most this long is a short sound.
constexpr double SHORT_SOUND = 3.0;
} // namespace

W4dSoundInstance::W4dSoundInstance(W4dEntity* pEntity, SndSoundEntry* pEntry, SndSampleSource* pSource,
                                   double startTime, std::uint32_t repetitions, std::uint32_t animationId)
    : startTime_(startTime),
      endTime_(startTime + repetitions * static_cast<double>(pSource->data().duration())),
      repetitions_(repetitions),
      basePriority_(pEntry->priority()),
      distanceDependent_(!pEntry->isFixedPriority()),
      pEntry_(pEntry),
      pSource_(pSource),
      animationId_(animationId),
      pEntity_(pEntity),
      mode_(ENTITY_SOUND)
{
    ++pEntity->entityImpl().soundCount_;
}

W4dSoundInstance::W4dSoundInstance(SndSoundEntry* pEntry, SndSampleSource* pSource, double startTime,
                                   std::uint32_t repetitions)
    : startTime_(startTime),
      endTime_(startTime + repetitions * static_cast<double>(pSource->data().duration())),
      repetitions_(repetitions),
      basePriority_(pEntry->priority()),
      distanceDependent_(!pEntry->isFixedPriority()),
      pEntry_(pEntry),
      pSource_(pSource),
      animationId_(NO_ANIMATION),
      mode_(SOUND_2D)
{
}

W4dSoundInstance::~W4dSoundInstance()
{
    releaseSample();
    // Only a sound still bound to its entity gives its count back here; detachFromEntity has
    // already done so for a detached one.
    if (mode_ == ENTITY_SOUND && pEntity_)
        --pEntity_->entityImpl().soundCount_;
}

double W4dSoundInstance::length() const
{
    return pSource_->data().duration();
}

// Returns false for a two-dimensional sound and leaves pPosition untouched, so callers must test
// the result first.
bool W4dSoundInstance::placePosition(MexPoint3d* pPosition) const
{
    switch (mode_)
    {
    case ENTITY_SOUND:
        *pPosition = pEntity_->globalTransform().position();
        return true;
    case DETACHED_SOUND:
        *pPosition = pDetachedPlace_->position();
        return true;
    default:
        return false;
    }
}

void W4dSoundInstance::updatePriority(const MexPoint3d& listener)
{
    const float b = basePriority_;
    float priority = b;
    MexPoint3d place;
    if (distanceDependent_ && pSource_->is3D() && placePosition(&place))
    {
        const float distance = MexVec3(listener, place).length();
        const float m = pSource_->minDistance();
        const float maximum = pSource_->maxDistance();
        if (distance - m < 0.05f)
            priority = b;
        else if (distance > maximum)
            priority = 0.0f;
        else if (maximum - m < 0.01f)
            priority = b * 0.5f;
        else
        {
            // Falls steeply beyond the minimum distance: with b 0.8, m 5, maximum 55 and distance
            // 30, f is 0.5 and the priority is 4 / 5002.5, about 0.0008.
            const float f = (distance - m) / (maximum - m);
            priority = b * m / ((m + 0.001f) * (1.0f - f) + 10000.0f * f);
        }
    }
    // Holding a sample adds 0.05, which favours a playing sound over an equal one still waiting:
    // 0.7 becomes 0.75, while 0.92 reaches 0.97 and is raised to 1. A short sound gets 0.8 at any
    // distance.
    if (pSample_)
    {
        if (short_)
            priority = 0.8f;
        else
        {
            priority += 0.05f;
            if (priority >= 0.95f)
                priority = 1.0f;
        }
    }
    priority_ = priority;
}

bool W4dSoundInstance::acquireSample()
{
    if (pSample_)
        return true;
    pSample_ = pSource_->createInstance();
    if (!pSample_)
        return false;
    // Judged on acquiring and kept after the release, so releaseSample can still report it.
    short_ = repetitions_ == 1 && endTime_ - startTime_ <= SHORT_SOUND;
    return true;
}

bool W4dSoundInstance::releaseSample()
{
    if (pSample_)
    {
        pSample_->sample().stop();
        pSource_->releaseInstance(pSample_);
        pSample_ = nullptr;
    }
    started_ = false;
    return !short_;
}

void W4dSoundInstance::update3d(double now)
{
    if (!pSample_)
        return;
    SndSample& sample = pSample_->sample();
    MexPoint3d place;
    if (pSource_->is3D() && placePosition(&place))
    {
        sample.set3DPosition(place);
        sample.updateFakeSpatial();
    }
    if (started_)
        return;
    const double elapsed = now - startTime_;
    const double d = length();
    double position = elapsed;
    // A late start joins the sound where it would be by now: 7 seconds into a 3 second sample
    // gives position 1. A sample without length starts at 0, since fmod by zero yields no number.
    if (!(d > elapsed))
        position = d > 0.0 ? std::fmod(elapsed, d) : 0.0;
    // Nearly on time, the sound plays from its beginning and the schedule shifts: start 10 and now
    // 10.1 move the end 0.1 later.
    if (position < ON_TIME)
    {
        endTime_ += position;
        startTime_ = now;
        position = 0.0;
    }
    pSource_->applySettings(*pSample_);
    sample.setPosition(static_cast<float>(position));
    sample.play(static_cast<int>(repetitions_));
    started_ = true;
}

void W4dSoundInstance::stop(double now)
{
    if (pSample_)
    {
        SndSample& sample = pSample_->sample();
        // Lets the current pass run out: at time 20, with length 4 and position 1.5, the end
        // becomes 22.5. Without a sample the end is put into the past.
        endTime_ = now + (length() - sample.position());
        if (started_)
            sample.play(1);
    }
    else
        endTime_ = now - 1.0;
}

void W4dSoundInstance::detachFromEntity()
{
    if (mode_ != ENTITY_SOUND)
        return;
    // The count and the transform both need the entity, so they come before the pointer is
    // cleared.
    --pEntity_->entityImpl().soundCount_;
    pDetachedPlace_ = std::make_unique<MexTransform3d>(pEntity_->globalTransform());
    pEntity_ = nullptr;
    mode_ = DETACHED_SOUND;
}
