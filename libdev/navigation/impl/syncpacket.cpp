// The navigation-space packet of a network game: the world time it was written (double), the
// sender's lead (double), a record count (16 bits) and 12 bytes per record, all little-endian.

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/motionsync.hpp"
#include "navigation/terrain.hpp"

#include "world/manager.hpp"

#include <cmath>
#include <cstring>

namespace
{
// Shifting the bits out, lowest byte first, gives the same layout whatever the host's byte order:
// 1.0 ends in the bytes F0 3F.
void putDouble(std::uint8_t* out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double getDouble(const std::uint8_t* in)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Low byte first: 300 is written as 2C 01.
void putCount(std::uint8_t* out, std::uint16_t count)
{
    out[0] = static_cast<std::uint8_t>(count);
    out[1] = static_cast<std::uint8_t>(count >> 8);
}
} // namespace

std::uint32_t NavManagerImpl::writeSyncPacket(std::uint8_t* buffer, std::uint32_t capacity, double lead)
{
    if (!pSync_)
        return 0;
    // The lead is kept even when no packet results.
    pSync_->lead = lead;
    if (capacity <= syncHeaderSize)
        return 0;
    putDouble(buffer, W4dManager::instance().time());
    putDouble(buffer + 8, lead);
    putCount(buffer + 16, 0);

    const std::size_t actors = mobileActors_.size();
    std::uint32_t count = 0;
    // Visits each actor at most once per call. The cursor outlives the call, so when a packet
    // fills up, the next one goes on with the first actor that was not reached.
    for (std::size_t visited = 0; visited < actors; ++visited)
    {
        // Room is checked before the cursor moves, so no actor is passed over for lack of space.
        // With 18 bytes of header and 12 per record, a capacity of 50 takes two records (42
        // bytes), as a third would need 54. The count must also fit its 16 bits.
        if (syncHeaderSize + NavSyncRecord::size * (count + 1) > capacity || count == 0xFFFFu)
            break;
        // Wraps at the end, and also covers a list that has shrunk since the last call.
        if (pSync_->cursor >= actors)
            pSync_->cursor = 0;
        NavMobileActorImpl* pBody = mobileActors_[pSync_->cursor++];
        NavMotionSync* pMotion = pBody->motionSync();
        // Only actors driven on this side are written; remote ones take their motion from packets.
        if (!pMotion || pMotion->remote())
            continue;
        NavSyncRecord record;
        if (pMotion->recordIfChanged(*pBody, record))
            record.write(buffer + syncHeaderSize + NavSyncRecord::size * count++);
    }
    if (count == 0)
        return 0;
    // The count was written as 0 at first and is filled in once the records are known.
    putCount(buffer + 16, static_cast<std::uint16_t>(count));
    return static_cast<std::uint32_t>(syncHeaderSize + NavSyncRecord::size * count);
}

bool NavManagerImpl::readSyncPacket(const std::uint8_t* body, std::size_t length)
{
    if (!pSync_ || length < syncHeaderSize)
        return false;
    const double time = getDouble(body);
    const double lead = getDouble(body + 8);
    const std::size_t count = static_cast<std::size_t>(body[16]) | (static_cast<std::size_t>(body[17]) << 8);
    // A packet shorter than its records, or whose times are no numbers, is dropped whole.
    if (length < syncHeaderSize + NavSyncRecord::size * count || !std::isfinite(time) || !std::isfinite(lead))
        return false;
    // Nothing is stored until the whole packet has passed the checks above.
    pSync_->lead = lead;
    for (std::size_t i = 0; i < count; ++i)
    {
        const NavSyncRecord record = NavSyncRecord::read(body + syncHeaderSize + NavSyncRecord::size * i);
        NavMobileActor* pActor = nullptr;
        // A record for an unknown actor is skipped, and the rest still apply.
        if (!pTerrain_->mobileActorById(record.worldId, pActor) || !pActor)
            continue;
        NavMotionSync* pMotion = pActor->impl().motionSync();
        if (pMotion && pMotion->remote())
            pMotion->setTarget(time, record);
    }
    return true;
}
