#pragma once
// The recorder channel "mathex" (14): the automatic seeds of the random generators, so that a
// recorded run replays with the same draws.

#include <iosfwd>

#include "recorder/channel.hpp"

class MexRecorderChannel : public RecChannel
{
public:
    enum Key
    {
        SEED = 0
    };

    static const MexRecorderChannel& instance();

    // "SEED" for key 0, "UNKNOWN" otherwise.
    string keyName(int key) const override;

    void recordSeed(int seed) const;
    int playbackSeed() const;

    friend std::ostream& operator<<(std::ostream& o, const MexRecorderChannel& channel);

private:
    MexRecorderChannel();
};
