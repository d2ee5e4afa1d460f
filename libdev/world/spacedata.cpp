/*
 * Holds a model's navigation items, stores them and hands them to a visitor. W4dSpaceData owns one
 * W4dSpaceDataImpl, which owns the items; each item's visit passes its stored values to the
 * matching visitor operation. Beacons and arcs work together through state: a beacon keeps the id
 * the visitor returned, and an arc visited later passes on the ids of its two ends. So beacons
 * have to be added before the arcs that join them.
 */
#include "world/spacedata.hpp"

#include "containers/pvector.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"

class W4dSpaceDataImpl
{
public:
    W4dSpaceDataImpl() = default;
    explicit W4dSpaceDataImpl(PerConstructor) {}
    ~W4dSpaceDataImpl()
    {
        // Arcs point at beacons in the same list but do not touch them when destroyed, so the
        // order of deletion does not matter.
        for (W4dSpaceItem* pItem : items_)
            delete pItem;
    }
    W4dSpaceDataImpl(const W4dSpaceDataImpl&) = delete;
    W4dSpaceDataImpl& operator=(const W4dSpaceDataImpl&) = delete;

    static const char* perClassName() { return "W4dSpaceDataImpl"; }
    friend void perWrite(PerOstream& out, const W4dSpaceDataImpl& impl) { out << impl.items_; }
    friend void perRead(PerIstream& in, W4dSpaceDataImpl& impl)
    {
        in >> impl.items_;
        // A damaged file may leave null items behind.
        std::size_t kept = 0;
        // Closes the gaps in place, keeping the order: a, null, b becomes a, b with kept at 2. The
        // write position never passes the read position.
        for (W4dSpaceItem* pItem : impl.items_)
            if (pItem)
                impl.items_[kept++] = pItem;
        impl.items_.resize(kept);
    }

    ctl_pvector<W4dSpaceItem> items_;
};

W4dSpaceData::W4dSpaceData() : pImpl_(new W4dSpaceDataImpl)
{
    pImpl_->items_.setPendingReserve(1);
}

// Leaves pImpl_ null until perRead fills it, which is why visit and nItems test it.
W4dSpaceData::W4dSpaceData(PerConstructor) {}

W4dSpaceData::~W4dSpaceData()
{
    delete pImpl_;
}

void W4dSpaceData::add(W4dSpaceItem* pItem)
{
    pImpl_->items_.push_back(pItem);
}

void W4dSpaceData::visit(W4dSpaceVisitor& visitor)
{
    if (pImpl_)
        for (W4dSpaceItem* pItem : pImpl_->items_)
            pItem->visit(visitor);
}

std::size_t W4dSpaceData::nItems() const
{
    return pImpl_ ? pImpl_->items_.size() : 0;
}

void perWrite(PerOstream& out, const W4dSpaceData& data)
{
    out << static_cast<const W4dSpaceDataImpl*>(data.pImpl_);
}

void perRead(PerIstream& in, W4dSpaceData& data)
{
    delete data.pImpl_;
    // Keeps the pointer from dangling while its replacement is read.
    data.pImpl_ = nullptr;
    perReadOwnedPointer(in, data.pImpl_);
    // A stored null becomes an empty list, so add finds an implementation after reading.
    if (!data.pImpl_)
        data.pImpl_ = new W4dSpaceDataImpl;
}

void W4dSpaceVisitor::visitEntity(W4dEntity& entity)
{
    if (entity.hasImplementation() && entity.entityImpl().hasSpaceData())
        entity.entityImpl().spaceData()->visit(*this);
}

namespace
{
// The signed fields go through this raw pair while mask_ uses the stream operators; a field must
// be written and read the same way.
void writeRawInt(PerOstream& out, std::int32_t value)
{
    perWriteRaw(out, value);
}

void readRawInt(PerIstream& in, std::int32_t& value)
{
    perReadRaw(in, value);
}
} // namespace

void W4dSpaceBeacon::visit(W4dSpaceVisitor& visitor)
{
    // Each pass overwrites the id, so it belongs to the latest visitor only.
    id_ = visitor.beacon(position_, radius_);
}

void perWrite(PerOstream& out, const W4dSpaceBeacon& beacon)
{
    out << static_cast<const W4dSpaceItem&>(beacon);
    out << beacon.position_ << beacon.radius_;
}

void perRead(PerIstream& in, W4dSpaceBeacon& beacon)
{
    in >> static_cast<W4dSpaceItem&>(beacon);
    in >> beacon.position_ >> beacon.radius_;
    // The id is not stored, since it means something only to the visitor that gave it.
    beacon.id_ = 0;
}

void W4dSpaceArc::visit(W4dSpaceVisitor& visitor)
{
    // If the visitor returned 7 and 9 for the two beacons, it gets arc(7, 9, oneWay_). An arc
    // visited before its beacons would pass on 0 or the ids of an earlier pass.
    visitor.arc(pFrom_->id(), pTo_->id(), oneWay_);
}

void perWrite(PerOstream& out, const W4dSpaceArc& arc)
{
    out << static_cast<const W4dSpaceItem&>(arc);
    out << arc.pFrom_ << arc.pTo_;
    writeRawInt(out, arc.oneWay_);
}

void perRead(PerIstream& in, W4dSpaceArc& arc)
{
    in >> static_cast<W4dSpaceItem&>(arc);
    in >> arc.pFrom_ >> arc.pTo_;
    readRawInt(in, arc.oneWay_);
    // visit dereferences both ends, so a missing one fails the whole read; a stream that has
    // already failed is left as it is.
    if (!in.failed() && (!arc.pFrom_ || !arc.pTo_))
        in.fail("an arc without its beacons");
}

void W4dSpaceCircleObstacle::visit(W4dSpaceVisitor& visitor)
{
    visitor.circle(circle_, minHeight_, maxHeight_, mask_, importance_);
}

void perWrite(PerOstream& out, const W4dSpaceCircleObstacle& item)
{
    out << static_cast<const W4dSpaceItem&>(item);
    out << item.circle_ << item.minHeight_ << item.maxHeight_ << item.mask_;
    writeRawInt(out, item.importance_);
}

void perRead(PerIstream& in, W4dSpaceCircleObstacle& item)
{
    in >> static_cast<W4dSpaceItem&>(item);
    in >> item.circle_ >> item.minHeight_ >> item.maxHeight_ >> item.mask_;
    readRawInt(in, item.importance_);
}

void W4dSpaceBarrierObstacle::visit(W4dSpaceVisitor& visitor)
{
    visitor.barrier(from_, to_, openSide_, minHeight_, maxHeight_, mask_, importance_);
}

void perWrite(PerOstream& out, const W4dSpaceBarrierObstacle& item)
{
    out << static_cast<const W4dSpaceItem&>(item);
    out << item.from_ << item.to_;
    // The open side sits between the points and the heights in the stream, and perRead has to keep
    // that place.
    writeRawInt(out, item.openSide_);
    out << item.minHeight_ << item.maxHeight_ << item.mask_;
    writeRawInt(out, item.importance_);
}

void perRead(PerIstream& in, W4dSpaceBarrierObstacle& item)
{
    in >> static_cast<W4dSpaceItem&>(item);
    in >> item.from_ >> item.to_;
    readRawInt(in, item.openSide_);
    in >> item.minHeight_ >> item.maxHeight_ >> item.mask_;
    readRawInt(in, item.importance_);
}

void W4dSpacePolygonObstacle::visit(W4dSpaceVisitor& visitor)
{
    visitor.polygon(vertices_, minHeight_, maxHeight_, mask_, importance_);
}

void perWrite(PerOstream& out, const W4dSpacePolygonObstacle& item)
{
    out << static_cast<const W4dSpaceItem&>(item);
    out << item.vertices_ << item.minHeight_ << item.maxHeight_ << item.mask_;
    writeRawInt(out, item.importance_);
}

void perRead(PerIstream& in, W4dSpacePolygonObstacle& item)
{
    in >> static_cast<W4dSpaceItem&>(item);
    in >> item.vertices_ >> item.minHeight_ >> item.maxHeight_ >> item.mask_;
    readRawInt(in, item.importance_);
}
