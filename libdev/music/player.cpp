/*
 * Owns the channels and drives them from one clock. update takes the time once and passes it to
 * the channels through currentTime, so they agree on it for the whole update. Pointers given out
 * by addChannel and channel end with the channel's removal.
 */
#include "music/player.hpp"

#include "music/channel.hpp"

#include "base/debugprint.hpp"
#include "devices/time.hpp"

#include <ostream>

MusicPlayer::MusicPlayer(SndDevice& device) : MusicPlayer(device, DevTime::instance()) {}

MusicPlayer::MusicPlayer(SndDevice& device, const DevTime& clock)
    : currentTime_(clock.time()), device_(device), clock_(clock)
{
}

MusicPlayer::~MusicPlayer()
{
    removeAllChannels();
}

bool MusicPlayer::update()
{
    currentTime_ = clock_.time();
    bool result = true;
    for (MusicChannel* pChannel : channels_)
        if (pChannel->state() != MusicChannel::IDLE || pChannel->fadingState() != MusicChannel::NOT_FADING)
            result = pChannel->update() && result;
    return result;
}

MusicChannel* MusicPlayer::addChannel(const string& name)
{
    if (channel(name))
        return nullptr;
    channels_.push_back(new MusicChannel(*this, name));
    return channels_.back();
}

MusicChannel* MusicPlayer::channel(std::string_view name) const
{
    for (MusicChannel* pChannel : channels_)
        if (pChannel->name() == name)
            return pChannel;
    return nullptr;
}

void MusicPlayer::removeAllChannels()
{
    for (MusicChannel* pChannel : channels_)
        delete pChannel;
    channels_.clear();
}

void MusicPlayer::keepOnlyChannel(std::string_view name)
{
    for (auto it = channels_.begin(); it != channels_.end();)
    {
        if ((*it)->name() == name)
            ++it;
        else
        {
            delete *it;
            // erase gives the following position, so the loop advances in just one of its
            // branches.
            it = channels_.erase(it);
        }
    }
}

std::ostream& operator<<(std::ostream& out, const MusicPlayer& player)
{
    baseWriteDebugStart(out, "MusicPlayer", &player);
    out << " time " << player.currentTime_ << " music volume " << player.musicVolume_ << " channels "
        << player.channels_.size() << std::endl;
    for (const MusicChannel* pChannel : player.channels_)
        out << *pChannel;
    baseWriteDebugEnd(out, "MusicPlayer", &player);
    return out;
}
