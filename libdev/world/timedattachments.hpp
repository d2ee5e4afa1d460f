#pragma once
// W4dTimedAttachments: copies of a model that an entity shows for a while at the points of one of
// its attachments (flames on a burning creature). Each copy is a child of the entity or of the
// link that owns its point, scaled to the point's size; it shrinks to almost nothing in its last
// seconds and is deleted at the first sweep after its end. An entity has at most one tracker,
// made on first use; every tracker of a tree is in its root's register, whose sweep expires them
// and has their entities delete the trackers that have nothing left.

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "utility/pooledstring.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class W4dEntity;
class W4dRoot;

class W4dTimedAttachments
{
public:
    using Flags = ctl_vector<bool>;

    struct Entry
    {
        // Owned: deleted when the entry expires.
        W4dEntity* pAttached;
        double endTime;
        double shrinkStartTime;
        std::uint32_t pointIndex;
        UtlPooledString attachmentName;
    };

    // Joins the register of the owner's root, when it has one.
    explicit W4dTimedAttachments(W4dEntity* pOwner);
    W4dTimedAttachments(const W4dTimedAttachments&) = delete;
    W4dTimedAttachments& operator=(const W4dTimedAttachments&) = delete;
    // Leaves the register; the copies stay with the tree that holds them.
    ~W4dTimedAttachments();

    // Places a copy of the prototype at that point of the attachment until the end time, or
    // refreshes the copy already there. An end time not later than now places nothing.
    void attach(const W4dEntity& prototype, double endTime, double shrinkSeconds, const UtlPooledString& attachment,
                std::uint32_t pointIndex);
    // Flags (one per point of the attachment) of the points whose copy starts shrinking after the
    // time; the number of such points.
    std::uint32_t occupied(const UtlPooledString& attachment, double time, Flags* pFlags) const;
    // Deletes the copies whose end has passed once the world time is beyond the next check time;
    // true when none is left.
    bool update();

    W4dEntity& owner() const { return *pOwner_; }
    const ctl_pvector<Entry>& entries() const { return entries_; }
    double nextCheckTime() const { return nextCheckTime_; }
    // The root deletes its register before the tree: its trackers forget it.
    void forgetRoot() { pRoot_ = nullptr; }

    friend std::ostream& operator<<(std::ostream&, const W4dTimedAttachments&);

private:
    ctl_pvector<Entry> entries_;
    double nextCheckTime_ = 1000000.0;
    W4dEntity* pOwner_;
    W4dRoot* pRoot_ = nullptr;
};

// Places (or refreshes) copies of the prototype at the given percentage of the points of the
// entity's attachment of that name, for the lifetime, shrinking over the last shrink seconds.
// Points nearer the reference point (world coordinates) are likelier; occupied points are
// refreshed before free ones are taken. At least one point is used; a percentage of 0, or an
// entity without that attachment, places nothing.
void w4dAttachAtAttachmentPoints(W4dEntity& entity, const W4dEntity& prototype, double lifetime, double shrinkSeconds,
                                 std::string_view attachmentName, const MexPoint3d& referencePoint, double percentage);
