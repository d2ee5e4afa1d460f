/*
 * Turns points stored relative to a named link into world positions, and reads, writes and prints
 * the sets that hold them. A set keeps names and local coordinates, not entity pointers:
 * globalPosition looks the link up in the entity passed to it, so one set can serve several copies
 * of a model. Names pass through the string set on their way to and from a stream, and the read
 * functions take the fields in the order in which they were written.
 */
#include "world/iattachmentdata.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"
#include "persistence/vector.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <ostream>

W4dIAttachmentDataEntry::W4dIAttachmentDataEntry(const MexPoint3d& aPosition, const UtlPooledString& aLinkName,
                                                 float x, float y, float z)
    : position(aPosition), linkName(aLinkName), sizeX(x), sizeY(y), sizeZ(z)
{
}

bool W4dIAttachmentDataEntry::globalPosition(const W4dEntity& entity, MexPoint3d* pPosition) const
{
    // The entity itself is the frame unless a link name replaces it below.
    const W4dEntity* pFrame = &entity;
    if (!linkName.text().empty())
    {
        W4dEntity* pLink = nullptr;
        // This return comes before the output is touched, so a caller whose link is missing keeps
        // its old point.
        if (!entity.findLinkByPooledName(linkName, &pLink) || !pLink)
            return false;
        pFrame = pLink;
    }
    *pPosition = position;
    // The transform works in place, which is why the local point is copied to the output first and
    // the entry stays unchanged.
    pFrame->globalTransform().transform(*pPosition);
    return true;
}

void perWrite(PerOstream& out, const W4dIAttachmentDataEntry& entry)
{
    out << entry.position;
    UtlStringSet::writePooledString(out, entry.linkName);
    out << entry.sizeX << entry.sizeY << entry.sizeZ;
}

void perRead(PerIstream& in, W4dIAttachmentDataEntry& entry)
{
    in >> entry.position;
    W4dManager::instance().nameSet().readPooledString(in, entry.linkName);
    in >> entry.sizeX >> entry.sizeY >> entry.sizeZ;
}

std::ostream& operator<<(std::ostream& out, const W4dIAttachmentDataEntry& entry)
{
    return out << entry.position << " link \"" << entry.linkName.text() << "\" size " << entry.sizeX << ' '
               << entry.sizeY << ' ' << entry.sizeZ;
}

W4dIAttachmentData::W4dIAttachmentData(const UtlPooledString& name, std::uint32_t expectedCount) : name_(name)
{
    entries_.setPendingReserve(expectedCount);
}

void W4dIAttachmentData::add(const MexPoint3d& position, const UtlPooledString& linkName, float sizeX, float sizeY,
                             float sizeZ)
{
    entries_.emplace_back(position, linkName, sizeX, sizeY, sizeZ);
}

void perWrite(PerOstream& out, const W4dIAttachmentData& data)
{
    out << data.entries_;
    UtlStringSet::writePooledString(out, data.name_);
}

void perRead(PerIstream& in, W4dIAttachmentData& data)
{
    in >> data.entries_;
    // The name follows the entries here because perWrite puts it after them.
    W4dManager::instance().nameSet().readPooledString(in, data.name_);
}

std::ostream& operator<<(std::ostream& out, const W4dIAttachmentData& data)
{
    baseWriteDebugStart(out, "W4dIAttachmentData", &data);
    out << "name \"" << data.name_.text() << "\"\n";
    for (const W4dIAttachmentDataEntry& entry : data.entries_)
        out << entry << '\n';
    baseWriteDebugEnd(out, "W4dIAttachmentData", &data);
    return out;
}
