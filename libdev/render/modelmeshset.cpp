/*
 * Builds the mesh tree from a flat pre-order sequence of entries and tears it down, converts it
 * and prints it. Each entry owns its children, and the set owns only the root. The insertion point
 * is a plain pointer into that tree, moved by add according to the child counts.
 */
#include "render/modelmeshset.hpp"

#include "maths/conventionsconverter.hpp"
#include "render/meshid.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"

#include <ostream>

// The root flag keeps isComplete false, so add's climb stops here and further top-level entries
// can follow.
RenModelMeshEntry::RenModelMeshEntry() : isRoot_(true)
{
    children_.reserve(4);
}

// Only records the parent; add puts the entry into the parent's child list, which then owns it.
RenModelMeshEntry::RenModelMeshEntry(RenModelMeshEntry* pParent, const MexTransform3d& transform,
                                     std::uint32_t expectedChildren, const RenMeshId& id)
    : expectedChildren_(expectedChildren),
      pParent_(pParent),
      transform_(transform),
      meshPath_(id.path()),
      meshName_(id.fullMeshName()),
      baseName_(id.name()),
      scale_(id.scale())
{
    children_.reserve(expectedChildren);
}

RenModelMeshEntry::~RenModelMeshEntry()
{
    for (RenModelMeshEntry* pChild : children_)
        delete pChild;
}

bool RenModelMeshEntry::isComplete() const
{
    return !isRoot_ && children_.size() == expectedChildren_;
}

RenFixedMeshInstance* RenModelMeshEntry::loadMeshInstance() const
{
    // The root has no path and so gives null. Nothing here keeps the new instance: it belongs to
    // the caller.
    return meshPath_.isSet() ? RenFixedMeshInstance::load(meshPath_, meshName_, scale_) : nullptr;
}

RenModelMeshSet::RenModelMeshSet() : pCurrent_(nullptr), pRoot_(new RenModelMeshEntry)
{
    // Set in the body because pCurrent_ is declared before pRoot_ and so initialized before the
    // root exists.
    pCurrent_ = pRoot_;
}

RenModelMeshSet::~RenModelMeshSet()
{
    delete pRoot_;
}

void RenModelMeshSet::add(const MexTransform3d& transform, std::uint32_t expectedChildren, const RenMeshId& id)
{
    RenModelMeshEntry* pEntry = new RenModelMeshEntry(pCurrent_, transform, expectedChildren, id);
    pCurrent_->children_.push_back(pEntry);
    // The entry is already in its parent's list, so the climb counts it. Adding A with 2 children,
    // B with 0, C with 1 and D with 0: after A and B the insertion point is A, after C it is C. D
    // completes itself, C and A, so it returns to the root.
    RenModelMeshEntry* pCandidate = pEntry;
    while (pCandidate && pCandidate->isComplete())
        pCandidate = pCandidate->pParent_;
    pCurrent_ = pCandidate;
}

void RenModelMeshSet::convertConventions(const MexConventionsConverter& converter)
{
    // An explicit stack replaces recursion, so the depth of the tree does not use up the call
    // stack.
    ctl_vector<RenModelMeshEntry*> pending{pRoot_};
    while (!pending.empty())
    {
        RenModelMeshEntry* pEntry = pending.back();
        pending.pop_back();
        converter.convert(pEntry->transform_);
        // Children go on the stack last first, so that they come off in order.
        for (std::size_t i = pEntry->children_.size(); i-- > 0;)
            pending.push_back(pEntry->children_[i]);
    }
}

std::ostream& operator<<(std::ostream& out, const RenModelMeshEntry& entry)
{
    // The child count prints as present/expected: 1/2 marks an entry still waiting for one.
    out << "RenModelMeshEntry \"" << entry.meshName_ << "\" base \"" << entry.baseName_ << "\" "
        << entry.meshPath_ << " scale " << entry.scale_ << " children " << entry.children_.size() << "/"
        << entry.expectedChildren_ << (entry.isRoot_ ? " root" : "") << '\n'
        << entry.transform_;
    for (const RenModelMeshEntry* pChild : entry.children_)
        out << '\n' << *pChild;
    return out;
}

std::ostream& operator<<(std::ostream& out, const RenModelMeshSet& set)
{
    return out << "RenModelMeshSet start\n" << *set.pRoot_ << "\nRenModelMeshSet end";
}
