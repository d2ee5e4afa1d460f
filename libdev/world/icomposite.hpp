#pragma once
// W4dIComposite: the composite part of a model with moving parts. It owns the model's links,
// entities that move under the composite but are not in its child list: the top-level links are
// chained here through their sibling pointers, newest first, and the links below them are
// ordinary children of their parent links. Entities that game code attaches below links (held
// weapons, effects) are registered here, so that the volume and the caches follow them.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class RenBoundingVolume;
class UtlPooledString;
class W4dCompositePlan;
class W4dEntity;
class W4dEntityImpl;

class W4dIComposite
{
public:
    using Entities = ctl_pvector<W4dEntity>;
    using CompositePlans = ctl_vector<CtlCountedPtr<W4dCompositePlan>>;

    // An empty part; build gives it its links.
    explicit W4dIComposite(W4dEntity* pOwner);
    // The copy of the source's part for a copy of its owner: the links are copied as new
    // entities, the composite plans shared; entities registered with the source are not copied.
    W4dIComposite(const W4dIComposite& source, W4dEntity* pNewOwner);
    explicit W4dIComposite(PerConstructor);
    W4dIComposite(const W4dIComposite&) = delete;
    W4dIComposite& operator=(const W4dIComposite&) = delete;
    ~W4dIComposite();

    // The entities become top-level links, their subtrees links below them.
    void build(const Entities& parts);

    void addTopLevelLink(W4dEntity* pLink);
    void removeTopLevelLink(W4dEntity* pLink);
    // The entity is no longer held (and not deleted).
    void removeLink(W4dEntity* pLink);
    // Run by the owner's destructor.
    void deleteAllLinks();
    void registerEntity(W4dEntity* pEntity, bool on);
    // After a failed read: the part names no entity, so that its owner and the entities it
    // named are deleted apart.
    void forgetEntities();

    void updateLevelsOfDetail();
    void maxLinkValue();
    bool updateBoundingVolume();
    // Takes ownership.
    void boundingVolume(RenBoundingVolume* pVolume);
    const RenBoundingVolume* pBoundingVolume() const { return pBoundingVolume_; }
    bool findLinkByPooledName(const UtlPooledString& name, W4dEntity** ppLink) const;
    void updateSolidity();
    std::uint32_t notSolidSummary() const { return notSolid_; }

    W4dEntity* owner() const { return pOwner_; }
    W4dEntity* firstTopLevelLink() const { return pFirstTopLevelLink_; }
    const Entities& links() const { return links_; }
    // Null when none is registered.
    const Entities* registeredEntities() const { return pRegistered_; }
    float levelOfDetailDistance() const { return lodDistance_; }
    W4dEntityImpl* mostDetailedLink() const { return pMostDetailedLink_; }
    const CompositePlans* compositePlans() const { return pPlans_; }

    static const char* perClassName() { return "W4dIComposite"; }
    friend void perWrite(PerOstream&, const W4dIComposite&);
    friend void perRead(PerIstream&, W4dIComposite&);
    friend std::ostream& operator<<(std::ostream&, const W4dIComposite&);

private:
    // The copy of a source link below pParent (the new owner or a copied link).
    void copyBelow(const W4dEntity& sourceLink, W4dEntity* pCopy, const Entities& sourceLinks);

    float lodDistance_ = 0.0f;
    RenBoundingVolume* pBoundingVolume_ = nullptr;
    W4dEntity* pOwner_ = nullptr;
    W4dEntity* pFirstTopLevelLink_ = nullptr;
    W4dEntityImpl* pMostDetailedLink_ = nullptr;
    Entities links_;
    Entities* pRegistered_ = nullptr;
    CompositePlans* pPlans_ = nullptr;
    std::uint32_t notSolid_ = 0;
};
