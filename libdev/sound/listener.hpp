/*
 * Holds the listener's position and pose for the output and for samples that compute their own
 * distance and pan.
 */
#pragma once
// SndListener: the ear of the sound device, in world coordinates.

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>
#include <memory>

namespace platform::audio
{
class Device;
}

// By default the listener looks along x with z up. The fake pan uses the x and y of face and the
// sign of up's z.
struct SndListenerPose
{
    MexVec3 face{1, 0, 0};
    MexVec3 up{0, 0, 1};
};

class SndListenerImpl;

class SndListener
{
public:
    explicit SndListener(platform::audio::Device& output);
    ~SndListener();
    SndListener(const SndListener&) = delete;
    SndListener& operator=(const SndListener&) = delete;

    void setPosition(const MexPoint3d& position);
    const MexPoint3d& position() const;
    void setOrientation(const SndListenerPose& pose);
    const SndListenerPose& pose() const;

    friend std::ostream& operator<<(std::ostream& out, const SndListener& listener);

private:
    std::unique_ptr<SndListenerImpl> pImpl_;
};
