/*
 * Keeps where the listener is and which way it faces, and passes both on to the audio output. Each
 * setter converts world axes to the output's axes for the call but stores the caller's own values.
 * The getters therefore return world coordinates, which SndSample::updateFakeSpatial relies on
 * when it works out distance and pan.
 */
#include "sound/listener.hpp"

#include "sound/sound.hpp"

#include "base/debugprint.hpp"
#include "platform/audio/audio.hpp"

#include <ostream>

class SndListenerImpl
{
public:
    explicit SndListenerImpl(platform::audio::Device& output) : output_(output) {}
    // Not owned; the output must outlive the listener.
    platform::audio::Device& output_;
    MexPoint3d position_;
    SndListenerPose pose_;
};

SndListener::SndListener(platform::audio::Device& output) : pImpl_(std::make_unique<SndListenerImpl>(output)) {}

SndListener::~SndListener() = default;

// Does not touch the samples: fake positional ones follow the move at their next
// updateFakeSpatial.
void SndListener::setPosition(const MexPoint3d& position)
{
    const SndVector p = sndConvertAxes(position.x(), position.y(), position.z());
    pImpl_->output_.setListenerPosition(p.x, p.y, p.z);
    pImpl_->position_ = position;
}

const MexPoint3d& SndListener::position() const
{
    return pImpl_->position_;
}

// Face and up go to the output in one call, so it does not see one vector without the other.
void SndListener::setOrientation(const SndListenerPose& pose)
{
    const SndVector face = sndConvertAxes(pose.face.x(), pose.face.y(), pose.face.z());
    const SndVector up = sndConvertAxes(pose.up.x(), pose.up.y(), pose.up.z());
    pImpl_->output_.setListenerOrientation(face.x, face.y, face.z, up.x, up.y, up.z);
    pImpl_->pose_ = pose;
}

const SndListenerPose& SndListener::pose() const
{
    return pImpl_->pose_;
}

std::ostream& operator<<(std::ostream& out, const SndListener& listener)
{
    baseWriteDebugStart(out, "SndListener", &listener);
    out << " pImpl_ ";
    baseWriteAddress(out, listener.pImpl_.get());
    const MexPoint3d& p = listener.position();
    const SndListenerPose& pose = listener.pose();
    out << " position " << p.x() << " " << p.y() << " " << p.z() << " face " << pose.face.x() << " " << pose.face.y()
        << " " << pose.face.z() << " up " << pose.up.x() << " " << pose.up.y() << " " << pose.up.z() << std::endl;
    baseWriteDebugEnd(out, "SndListener", &listener);
    return out;
}
