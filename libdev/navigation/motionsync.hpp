#pragma once
// NavMotionSync: how a mobile actor's movement is shared in a network game. On the computer that
// drives the actor it remembers what was last sent, so that a packet carries only actors that
// changed; on a computer holding a copy it keeps the last target received and pulls the copy
// towards it far enough that the copy can reach it in time at its top speed.
// NavSyncRecord: the 12 bytes of one actor in the navigation-space packet, little-endian.

#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class NavMobileActorImpl;

struct NavSyncRecord
{
    static constexpr std::size_t size = 12;
    // Bits 0 to 12 of word: the heading angle in thousandths of a radian, two's complement.
    static constexpr std::uint32_t headingBits = 0x1FFFu;
    // Bit 13: the actor has no destination.
    static constexpr std::uint32_t stillBit = 1u << 13;

    // Hundredths of a unit; z offset by 32768.
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t z = 0;
    std::uint16_t worldId = 0;
    std::uint32_t word = 0;

    void write(std::uint8_t* out) const;
    static NavSyncRecord read(const std::uint8_t* in);

    static std::uint32_t encodeHeading(const MexVec2& heading);
    // Radians.
    static double decodeHeading(std::uint32_t word);
    MexPoint3d position() const;
};

class NavMotionSync
{
public:
    // Starts from the body's state; standing means a current speed of 0.
    NavMotionSync(const NavMobileActorImpl& body, bool remote);

    bool remote() const { return remote_; }
    bool reached() const { return reached_; }
    double time() const { return time_; }
    const MexPoint3d& position() const { return position_; }
    const MexVec2& heading() const { return heading_; }
    bool still() const { return still_; }

    // Driving side: fills the record when the body moved, turned or gained or lost its
    // destination since the last record.
    bool recordIfChanged(const NavMobileActorImpl& body, NavSyncRecord& record);
    // Copy side: the record's target, written at the packet's world time.
    void setTarget(double packetTime, const NavSyncRecord& record);
    // Copy side: moves the body onto the line to the target, at the distance its top speed covers
    // in the time left; false when it is already that near.
    bool apply(NavMobileActorImpl& body);

    friend std::ostream& operator<<(std::ostream& out, const NavMotionSync& sync);

private:
    double time_;
    MexPoint3d position_;
    MexVec2 heading_;
    bool still_;
    bool remote_;
    bool reached_ = false;
};
