#pragma once
// Named sets of points on a model: each point lies in the frame of one of the model's links (or
// of the model's root entity when the link name is empty) and carries the size of what was found
// there. An entity keeps its sets in a counted list, so that copies of a model share them.

#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "utility/pooledstring.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class W4dEntity;
class MexTransform3d;

class W4dIAttachmentDataEntry
{
public:
    W4dIAttachmentDataEntry() = default;
    W4dIAttachmentDataEntry(const MexPoint3d& position, const UtlPooledString& linkName, float sizeX, float sizeY,
                            float sizeZ);

    // The point's world position at the current frame, or false when its link is missing.
    bool globalPosition(const W4dEntity& entity, MexPoint3d* pPosition) const;

    MexPoint3d position;
    UtlPooledString linkName;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float sizeZ = 0.0f;

    static const char* perClassName() { return "W4dIAttachmentDataEntry"; }
    friend void perWrite(PerOstream&, const W4dIAttachmentDataEntry&);
    friend void perRead(PerIstream&, W4dIAttachmentDataEntry&);
    friend std::ostream& operator<<(std::ostream&, const W4dIAttachmentDataEntry&);
};

class W4dIAttachmentData
{
public:
    using Entries = ctl_vector<W4dIAttachmentDataEntry>;

    W4dIAttachmentData() = default;
    W4dIAttachmentData(const UtlPooledString& name, std::uint32_t expectedCount);
    W4dIAttachmentData(const W4dIAttachmentData&) = default;
    W4dIAttachmentData& operator=(const W4dIAttachmentData&) = default;

    void add(const MexPoint3d& position, const UtlPooledString& linkName, float sizeX, float sizeY, float sizeZ);
    const UtlPooledString& name() const { return name_; }
    const Entries& entries() const { return entries_; }

    static const char* perClassName() { return "W4dIAttachmentData"; }
    friend void perWrite(PerOstream&, const W4dIAttachmentData&);
    friend void perRead(PerIstream&, W4dIAttachmentData&);
    friend std::ostream& operator<<(std::ostream&, const W4dIAttachmentData&);

private:
    UtlPooledString name_;
    Entries entries_;
};
