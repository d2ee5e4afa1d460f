#include "world/root.hpp"

#include "base/debugprint.hpp"
#include "persistence/persistence.hpp"
#include "world/impl/entityimpl.hpp"

#include <ostream>

W4dRoot::W4dRoot(std::int32_t id) : W4dEntity(), id_(id)
{
    setFlag(W4dEntityImpl::ROOT_FLAG, true);
    lights_.setPendingReserve(4);
    dynamicLights_.setPendingReserve(4);
}

W4dRoot::W4dRoot(PerConstructor constructor) : W4dEntity(constructor)
{
}

W4dRoot::~W4dRoot()
{
    // No light is made yet, so the tree holds none to delete here.
    delete pTimedChildren_;
    pTimedChildren_ = nullptr;
    // The domains deleted with the subtree find no root to count them out of.
    if (hasImplementation())
        setFlag(W4dEntityImpl::ROOT_FLAG, false);
}

void W4dRoot::addToDomainCount(std::int32_t n)
{
    domainCount_ = static_cast<std::uint32_t>(static_cast<std::int32_t>(domainCount_) + n);
}

W4dRoot::TimedChildRegister& W4dRoot::timedChildRegister()
{
    if (!pTimedChildren_)
    {
        pTimedChildren_ = new TimedChildRegister();
        pTimedChildren_->setPendingReserve(64);
    }
    return *pTimedChildren_;
}

void W4dRoot::debugPrint(std::ostream& out) const
{
    out << "Start W4dRoot ";
    baseWriteAddress(out, this);
    out << "\nid " << id_ << " domains " << domainCount_ << '\n';
    out << "End   W4dRoot ";
    baseWriteAddress(out, this);
    out << '\n';
}

namespace
{
// The light lists: a count, then the lights. Lights are not made yet, so the lists are empty.
void writeEmptyList(PerOstream& out, const void* pList)
{
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, pList, "ctl_pvector");
    perWriteCount(out, 0);
    persistence.writeObjectPost(out, pList, "ctl_pvector");
}

void readEmptyList(PerIstream& in, void* pList, PerTypeKey key)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, pList, "ctl_pvector", key);
    std::uint32_t count = 0;
    perReadRaw(in, count);
    if (count != 0 && !in.failed())
        in.fail("a root with lights, which cannot be read yet");
    persistence.readObjectPost(in, pList, "ctl_pvector");
}
} // namespace

void perWrite(PerOstream& out, const W4dRoot& root)
{
    out << static_cast<const W4dEntity&>(root);
    out << root.id_ << root.reserved_ << root.domainCount_ << root.dynamicLightsByDomain_;
    writeEmptyList(out, &root.lights_);
    writeEmptyList(out, &root.dynamicLights_);
    out << root.reserved1_ << root.reserved2_ << root.reserved3_;
}

void perRead(PerIstream& in, W4dRoot& root)
{
    in >> static_cast<W4dEntity&>(root);
    in >> root.id_ >> root.reserved_ >> root.domainCount_ >> root.dynamicLightsByDomain_;
    readEmptyList(in, &root.lights_, perTypeKey<ctl_pvector<W4dLight>>());
    readEmptyList(in, &root.dynamicLights_, perTypeKey<ctl_pvector<W4dLightImpl>>());
    in >> root.reserved1_ >> root.reserved2_ >> root.reserved3_;
}
