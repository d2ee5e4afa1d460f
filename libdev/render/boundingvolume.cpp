/*
 * Stores, copies, compares, prints and persists the shapes around a drawable. The base class holds
 * the box and sphere and answers for the optional shapes with shared defaults; the flexible kind
 * adds a capsule that it owns on the heap. Derived kinds read and write the base part first and
 * then their own, and each read must follow the order of its write.
 */
#include "render/boundingvolume.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

const MexAlignedBox2d& RenBoundingVolume::box2d() const
{
    // Static, so the returned reference stays valid after the call. Callers tell this default from
    // a real shape by hasBox2d.
    static const MexAlignedBox2d none;
    return none;
}

const MexCircle2d& RenBoundingVolume::circle2d() const
{
    static const MexCircle2d none;
    return none;
}

const MexSausage3d& RenBoundingVolume::sausage() const
{
    static const MexSausage3d none;
    return none;
}

void RenBoundingVolume::setBox(const MexAlignedBox3d& box)
{
    // Built from the corners so that the second flag is not carried over, as a plain assignment of
    // the box could do.
    box_ = MexAlignedBox3d(box.minCorner(), box.maxCorner());
    box_.firstFlag(box.firstFlag());
}

bool RenBoundingVolume::operator==(const RenBoundingVolume& other) const
{
    // Box and sphere are present in both, so the optional shapes decide: a basic volume equals a
    // flexible one without a capsule.
    return hasBox2d() == other.hasBox2d() && hasCircle2d() == other.hasCircle2d() && hasBox() == other.hasBox() &&
           hasSphere() == other.hasSphere() && hasSausage() == other.hasSausage();
}

void perWrite(PerOstream& out, const RenBoundingVolume& volume)
{
    Persistence& persistence = Persistence::instance();
    // Raw mode covers only the box and sphere, and is off again before a derived kind writes its
    // own data.
    persistence.setRawMode(out, true);
    volume.box_.perWriteData(out);
    volume.sphere_.perWriteData(out);
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, RenBoundingVolume& volume)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    volume.box_.perReadData(in);
    volume.sphere_.perReadData(in);
    persistence.setRawMode(in, false);
}

void RenBoundingVolume::print(std::ostream& out) const
{
    out << "box " << box_ << std::endl;
    out << "sphere " << sphere_ << std::endl;
}

std::ostream& operator<<(std::ostream& out, const RenBoundingVolume& volume)
{
    // print is virtual, so a reference to the base prints the derived kind's lines too.
    volume.print(out);
    return out;
}

void perWrite(PerOstream& out, const RenBasicBoundingVolume& volume)
{
    out << static_cast<const RenBoundingVolume&>(volume);
}

void perRead(PerIstream& in, RenBasicBoundingVolume& volume)
{
    in >> static_cast<RenBoundingVolume&>(volume);
}

void RenBasicBoundingVolume::print(std::ostream& out) const
{
    out << "RenBasicBoundingVolume start" << std::endl;
    RenBoundingVolume::print(out);
    out << "RenBasicBoundingVolume end" << std::endl;
}

RenFlexiBoundingVolume::RenFlexiBoundingVolume(bool withSausage)
    : pSausage_(withSausage ? new MexSausage3d() : nullptr)
{
}

// The capsule is copied, not shared, because each volume deletes its own. clone relies on this.
RenFlexiBoundingVolume::RenFlexiBoundingVolume(const RenFlexiBoundingVolume& other)
    : RenBoundingVolume(other), pSausage_(other.pSausage_ ? new MexSausage3d(*other.pSausage_) : nullptr),
      sphereFixed_(other.sphereFixed_), sausageFixed_(other.sausageFixed_)
{
}

RenFlexiBoundingVolume::~RenFlexiBoundingVolume()
{
    delete pSausage_;
}

void RenFlexiBoundingVolume::setSausage(const MexSausage3d& sausage)
{
    // The flag holds off this setter only; perRead replaces the capsule whatever the flag says.
    if (sausageFixed_)
        return;
    if (pSausage_)
        *pSausage_ = sausage;
    else
        pSausage_ = new MexSausage3d(sausage);
}

const MexSausage3d& RenFlexiBoundingVolume::sausage() const
{
    return pSausage_ ? *pSausage_ : RenBoundingVolume::sausage();
}

void perWrite(PerOstream& out, const RenFlexiBoundingVolume& volume)
{
    out << static_cast<const RenBoundingVolume&>(volume);
    // Written as a pointer, so that a volume without a capsule can be stored as well.
    out << static_cast<const MexSausage3d*>(volume.pSausage_);
    out << volume.sphereFixed_ << volume.sausageFixed_;
}

void perRead(PerIstream& in, RenFlexiBoundingVolume& volume)
{
    in >> static_cast<RenBoundingVolume&>(volume);
    // The old capsule is freed and the pointer cleared first, so the volume neither leaks it nor
    // keeps a dangling pointer while the new one is read.
    delete volume.pSausage_;
    volume.pSausage_ = nullptr;
    perReadOwnedPointer(in, volume.pSausage_);
    in >> volume.sphereFixed_ >> volume.sausageFixed_;
}

void RenFlexiBoundingVolume::print(std::ostream& out) const
{
    out << "RenFlexiBoundingVolume start" << std::endl;
    RenBoundingVolume::print(out);
    if (pSausage_)
        out << "sausage " << *pSausage_ << std::endl;
    out << "sphere fixed " << sphereFixed_ << " sausage fixed " << sausageFixed_ << std::endl;
    out << "RenFlexiBoundingVolume end" << std::endl;
}
