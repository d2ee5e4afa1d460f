#pragma once
// W4dDeletionTracker: the outermost entity of a nested deletion and its parent at that moment,
// so that destructors deep in the tree can keep children with subjects and still-living visuals
// alive under that parent. Used by the entity destructor only.

#include <cstdint>
#include <iosfwd>

class W4dEntity;

class W4dDeletionTracker
{
public:
    static W4dDeletionTracker& instance();

    void begin(W4dEntity* pEntity);
    void end(W4dEntity* pEntity);

    W4dEntity* outermost() const { return pOutermost_; }
    W4dEntity* parent() const { return pParent_; }

    // Moves the dying entity's visual to a new entity under the remembered parent, at the
    // outermost entity's place, queued for deletion after the remaining life.
    void keepVisual(W4dEntity* pEntity, double remainingLife);

    friend std::ostream& operator<<(std::ostream&, const W4dDeletionTracker&);

private:
    W4dDeletionTracker() = default;

    std::int32_t depth_ = 0;
    W4dEntity* pOutermost_ = nullptr;
    W4dEntity* pParent_ = nullptr;
};
