/*
 * Keeps a window, first_ and count_, over records of a vertex data that other windows may share.
 * Additions go to the end of the shared data or reuse a record already there, and the window then
 * widens upwards to cover them; first_ changes only on reading. Reading checks the window against
 * the loaded data, so the pointer has to come before the two numbers.
 */
#include "render/vertexdatasubset.hpp"

#include "maths/alignedbox3d.hpp"
#include "persistence/intrusivecountedptr.hpp"

#include <algorithm>
#include <cstdio>

RenIVertexDataSubSet::RenIVertexDataSubSet(const RenIVertexDataPtr& data, std::uint16_t first, std::uint16_t count)
    : vertexData_(data), first_(first), count_(count)
{
}

RenIVertexDataSubSet::RenIVertexDataSubSet(PerConstructor)
{
}

// With first_ 100 and count_ 5, a vertex at index 107 gives count_ 8, so records 105 and 106 fall
// inside the window too.
std::uint16_t RenIVertexDataSubSet::addVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
{
    const std::uint16_t index = vertexData_->findOrAddVertex(position, normal, uv);
    // An index below first_ would make the subtraction below negative and wrap to a huge count.
    if (index == RenIVertexDataBase::NO_INDEX || index < first_)
        return index;
    // The maximum keeps a vertex found inside the window from shrinking it.
    count_ = std::max<std::uint16_t>(count_, std::uint16_t(index - first_ + 1));
    return index;
}

void RenIVertexDataSubSet::collectPositions(ctl_vector<MexPoint3d>& positions) const
{
    positions.reserve(positions.size() + count_);
    MexVec3 p;
    for (std::uint32_t i = first_; i < std::uint32_t(first_) + count_; ++i)
    {
        vertexData_->position(std::uint16_t(i), p);
        positions.push_back(MexPoint3d(p.x(), p.y(), p.z()));
    }
}

void RenIVertexDataSubSet::boundingBox(MexAlignedBox3d& box) const
{
    // The last index is inclusive: first_ 10 and count_ 4 give 13. An empty window has no last
    // record, and at first_ 0 the subtraction would wrap to 65,535.
    if (count_ == 0)
        return;
    vertexData_->boundingBox(box, first_, std::uint16_t(first_ + count_ - 1));
}

// The width is applied to both sides: a unit u and width 2 give a quad 4 across. Each group of
// four runs round its quad, so a return of 40 means records 40 to 43 and 44 to 47.
std::uint16_t RenIVertexDataSubSet::addLineBox(const MexPoint3d& from, const MexPoint3d& to, const MexVec3& u,
                                               const MexVec3& c, float width)
{
    const MexVec3 a = u * width;
    const MexVec3 b = c * width;
    const auto plus = [](const MexPoint3d& p, const MexVec3& v) {
        return MexPoint3d(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
    };
    const auto minus = [](const MexPoint3d& p, const MexVec3& v) {
        return MexPoint3d(p.x() - v.x(), p.y() - v.y(), p.z() - v.z());
    };
    const MexPoint2d uv(0, 0);
    // Taken before the appends, this is the index that the first new record gets.
    const std::uint16_t before = vertexData_->nVertices();
    {
        // The scope destroys the appender, and so ends its lock, before the new record count is
        // read.
        const std::unique_ptr<RenIVertexDataBase::Appender> pAppender = vertexData_->newAppender();
        pAppender->appendVertex(plus(from, a), c, uv);
        pAppender->appendVertex(plus(to, a), c, uv);
        pAppender->appendVertex(minus(to, a), c, uv);
        pAppender->appendVertex(minus(from, a), c, uv);
        pAppender->appendVertex(plus(from, b), u, uv);
        pAppender->appendVertex(plus(to, b), u, uv);
        pAppender->appendVertex(minus(to, b), u, uv);
        pAppender->appendVertex(minus(from, b), u, uv);
    }
    const std::uint16_t after = vertexData_->nVertices();
    // The window reaches to the end of the data, whoever added the records between.
    if (after > first_)
        count_ = std::max<std::uint16_t>(count_, std::uint16_t(after - first_));
    return before;
}

void perWrite(PerOstream& out, const RenIVertexDataSubSet& subset)
{
    Persistence& persistence = Persistence::instance();
    out << subset.vertexData_;
    persistence.setRawMode(out, true);
    perWriteRaw(out, subset.first_);
    perWriteRaw(out, subset.count_);
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, RenIVertexDataSubSet& subset)
{
    Persistence& persistence = Persistence::instance();
    in >> subset.vertexData_;
    persistence.setRawMode(in, true);
    perReadRaw(in, subset.first_);
    perReadRaw(in, subset.count_);
    persistence.setRawMode(in, false);
    // The window lies within the data's records. Data whose buffer could not be made here has
    // none: its window is empty, the file is not at fault.
    if (!in.failed())
    {
        // isSet comes first because the pointer may be null.
        const bool hasBuffer = subset.vertexData_.isSet() && subset.vertexData_->vertexBuffer();
        const std::uint32_t records = hasBuffer ? subset.vertexData_->nVertices() : 0;
        if (!hasBuffer)
            subset.count_ = 0;
        else if (std::uint32_t(subset.first_) + subset.count_ > records)
        {
            char text[160];
            std::snprintf(text, sizeof text, "vertex window %u+%u beyond the %u records of its data",
                          unsigned(subset.first_), unsigned(subset.count_), records);
            in.fail(text);
            subset.first_ = 0;
            subset.count_ = 0;
        }
    }
}

std::ostream& operator<<(std::ostream& out, const RenIVertexDataSubSet& subset)
{
    out << "RenIVertexDataSubSet first=" << subset.first_ << " count=" << subset.count_ << " of ";
    if (subset.vertexData_.isSet())
        out << *subset.vertexData_;
    else
        out << "no data\n";
    return out;
}
