/*
 * Provides the one shared channel through which random seeds are recorded and played back. Both
 * directions go through the base channel's integer calls under the same key, SEED, so they must
 * change together.
 */
#include "maths/recorderchannel.hpp"

#include <ostream>

MexRecorderChannel::MexRecorderChannel() : RecChannel(14, "mathex") {}

const MexRecorderChannel& MexRecorderChannel::instance()
{
    static const MexRecorderChannel channel;
    return channel;
}

string MexRecorderChannel::keyName(int key) const
{
    return key == SEED ? string("SEED") : string("UNKNOWN");
}

void MexRecorderChannel::recordSeed(int seed) const
{
    recordInt(SEED, seed);
}

int MexRecorderChannel::playbackSeed() const
{
    return playbackInt(SEED);
}

std::ostream& operator<<(std::ostream& o, const MexRecorderChannel& channel)
{
    return o << static_cast<const RecChannel&>(channel);
}
