/*
 * Packs an actor's place, heading and standing flag into a record, and pulls a copy of the actor
 * towards a received one. On the driving side recordIfChanged compares the body with the stored
 * values and fills a record for write; on the copy side read and setTarget store the target, and
 * apply moves the body towards it. The same fields serve both sides, as the last state recorded or
 * as the target, so one object should play only one of these parts.
 */
#include "navigation/motionsync.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/terrain.hpp"

#include "maths/compressedpoint3d.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <algorithm>
#include <ostream>

namespace
{
constexpr float positionTolerance = 0.0001f;

void put16(std::uint8_t* out, std::uint16_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get16(const std::uint8_t* in)
{
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

double worldTime() { return W4dManager::instance().time(); }
} // namespace

void NavSyncRecord::write(std::uint8_t* out) const
{
    put16(out, x);
    put16(out + 2, y);
    put16(out + 4, z);
    put16(out + 6, worldId);
    for (int i = 0; i < 4; ++i)
        out[8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

NavSyncRecord NavSyncRecord::read(const std::uint8_t* in)
{
    NavSyncRecord record;
    record.x = get16(in);
    record.y = get16(in + 2);
    record.z = get16(in + 4);
    record.worldId = get16(in + 6);
    // Adding the bytes by OR relies on word starting at 0 in a new record.
    for (int i = 0; i < 4; ++i)
        record.word |= static_cast<std::uint32_t>(in[8 + i]) << (8 * i);
    return record;
}

std::uint32_t NavSyncRecord::encodeHeading(const MexVec2& heading)
{
    // Thousandths of a radian truncated towards zero: -3141 to 3141 fit 13 bits.
    const auto angle = static_cast<std::int32_t>(std::atan2(heading.y(), heading.x()) * 1000.0);
    // The mask keeps the low 13 bits of the two's complement value: -1000 becomes 7192.
    return static_cast<std::uint32_t>(angle) & headingBits;
}

double NavSyncRecord::decodeHeading(std::uint32_t word)
{
    auto angle = static_cast<std::int32_t>(word & headingBits);
    // Bit 12 is the sign. 7192 has it set, so 8192 is taken off, giving -1000 and thus -1 radian.
    if (angle & 0x1000)
        angle -= 0x2000;
    return angle * 0.001;
}

MexPoint3d NavSyncRecord::position() const
{
    // Only z carries an offset, so it alone can be negative: 32768 reads as 0 and 32518 as -2.5.
    return MexPoint3d(static_cast<float>(x) / 100.0f, static_cast<float>(y) / 100.0f,
                      static_cast<float>(static_cast<std::int32_t>(z) - 32768) / 100.0f);
}

NavMotionSync::NavMotionSync(const NavMobileActorImpl& body, bool remote)
    : time_(worldTime()),
      position_(body.position()),
      heading_(body.heading()),
      still_(body.state().speed == 0.0f),
      remote_(remote)
{
}

bool NavMotionSync::recordIfChanged(const NavMobileActorImpl& body, NavSyncRecord& record)
{
    bool changed = false;
    const MexPoint3d& position = body.position();
    // The stored position changes only when this test passes, so a slow drift adds up against it
    // until it counts as a change.
    if (std::fabs(position.x() - position_.x()) >= positionTolerance ||
        std::fabs(position.y() - position_.y()) >= positionTolerance ||
        std::fabs(position.z() - position_.z()) >= positionTolerance)
    {
        position_ = position;
        changed = true;
    }
    const MexVec2& heading = body.heading();
    // Compared exactly, so even the smallest turn counts.
    if (heading.x() != heading_.x() || heading.y() != heading_.y())
    {
        heading_ = heading;
        changed = true;
    }
    const bool notMoving = !body.hasMotion();
    if (notMoving != still_)
    {
        still_ = notMoving;
        changed = true;
    }
    // The caller's record is left untouched when nothing changed.
    if (!changed)
        return false;

    // World ids are the entities' client data, 16 bits on the wire.
    record.worldId = static_cast<std::uint16_t>(body.entity()->clientData());
    // Only the heading and still bits are replaced; the other bits of word stay as the caller set
    // them.
    record.word = (record.word & ~(NavSyncRecord::headingBits | NavSyncRecord::stillBit)) | NavSyncRecord::encodeHeading(heading_) |
                  (notMoving ? NavSyncRecord::stillBit : 0u);
    const MexCompressedPoint3d compressed(position_);
    record.x = compressed.x();
    record.y = compressed.y();
    record.z = compressed.z();
    time_ = worldTime();
    return true;
}

void NavMotionSync::setTarget(double packetTime, const NavSyncRecord& record)
{
    time_ = packetTime;
    position_ = record.position();
    const double angle = NavSyncRecord::decodeHeading(record.word);
    heading_ = MexVec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    still_ = (record.word & NavSyncRecord::stillBit) != 0;
    // A new target has not been reached yet, even if the last one was.
    reached_ = false;
}

bool NavMotionSync::apply(NavMobileActorImpl& body)
{
    const NavManagerImpl::SyncState* pSync = body.space()->sync();
    const double lead = pSync ? pSync->lead : 0.0;
    const bool bothStill = still_ && !body.hasMotion();
    const double age = worldTime() - time_;
    // With a lead of 0.5, an age of 0.2 leaves 0.3. An age of 0.4 leaves 0.1, which is raised to
    // 0.4 if the copy or its target is moving; if both stand still, it falls to 0 with age and the
    // copy is put right on the target.
    double remaining = std::max(0.0, lead - age);
    // A moving copy is never given less time than the packet's age.
    if (!bothStill)
        remaining = std::max(remaining, age);
    const auto reach = static_cast<float>(remaining * body.speed());
    const MexPoint3d& at = body.position();
    const float d2 = at.sqrEuclideanDistance(position_);
    // Times of a packet so large that no reach comes of them leave the copy to itself.
    if (std::isnan(reach) || d2 <= reach * reach)
        return false;

    // The body is farther away than reach here, so the distance is not 0 and f is below 1. With
    // reach 2 and distance 8, f is 0.25 and the body lands 2 from the target, on its own side of
    // it.
    const float f = reach / std::sqrt(d2);
    MexPoint3d placed((1.0f - f) * position_.x() + f * at.x(), (1.0f - f) * position_.y() + f * at.y(), 0.0f);
    // A walking body takes the terrain height at its new place, since a height between the two
    // ends could leave it above or below the ground.
    if (body.state().motionMode != NavMotionMode::GROUND)
        placed.setZ((1.0f - f) * position_.z() + f * at.z());
    else
        placed.setZ(body.space()->terrain().height(placed.x(), placed.y()));
    body.placeAt(placed, heading_);
    // f is 0 when there was no reach left, which puts the body on the target itself.
    reached_ = f == 0.0f;
    return true;
}

std::ostream& operator<<(std::ostream& out, const NavMotionSync& sync)
{
    return out << "NavMotionSync" << (sync.remote_ ? " remote" : "") << " at " << sync.position_ << " heading "
               << sync.heading_ << " time " << sync.time_ << (sync.still_ ? " still" : "")
               << (sync.reached_ ? " reached" : "") << '\n';
}
