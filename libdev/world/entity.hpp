#pragma once
// W4dEntity: the node of the world's scene graph. An entity has a local transform relative to
// its parent and a global transform computed from the chain of parents, cached once per world
// frame. Children form a list, newest first. The node holds the tree links; everything else lives
// in its implementation W4dEntityImpl.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexLine3d;
class MexPoint3d;
class MexTransform3d;
class PerIstream;
class PerOstream;
class RenBoundingVolume;
class RenScale;
class UtlPooledString;
class string;
class W4dAnimationTable;
class W4dDomain;
class W4dEntityImpl;
class W4dEntityPlan;
class W4dEntityScale;
class W4dIComposite;
class W4dLight;
class W4dLocalLightList;
class W4dPhysicalObject;
class W4dScalePlan;
class W4dSubject;

class W4dEntity
{
public:
    using Entities = ctl_pvector<W4dEntity>;
    using Domains = ctl_pvector<W4dDomain>;
    using AnimationTablePtr = CtlCountedPtr<W4dAnimationTable>;
    using ScalePlanPtr = CtlCountedPtr<W4dScalePlan>;

    // How line tests treat composites.
    enum Accuracy
    {
        LOW = 0,
        MEDIUM = 1,
        // The composite's own volume only.
        HIGH = 2
    };

    // At the head of the parent's children; registers with the parent's composite when the
    // parent is a link. The parent may be null.
    W4dEntity(W4dEntity* pParent, const MexTransform3d& localTransform);
    // Identity transforms and no parent: roots and free-standing trees.
    W4dEntity();
    // A world instance of a prototype: shares its animations, space and attachment data, copies
    // its composite part (links), visual and shadows; other children are not copied.
    W4dEntity(const W4dEntity& source, W4dEntity* pParent, const MexTransform3d& localTransform,
              bool noAutoPlay = false);
    // No implementation until one is read.
    explicit W4dEntity(PerConstructor);
    W4dEntity(const W4dEntity&) = delete;
    W4dEntity& operator=(const W4dEntity&) = delete;
    virtual ~W4dEntity();

    virtual bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const;
    static const char* perClassName() { return "W4dEntity"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    virtual void debugPrint(std::ostream& out) const;

    // Tree.
    W4dEntity* pParent() const { return pParent_; }
    bool hasParent() const { return pParent_ != nullptr; }
    W4dEntity* pFirstChild() const { return pFirstChild_; }
    W4dEntity* pNextSibling() const { return pNextSibling_; }
    W4dEntity* pPreviousSibling() const { return pPrevSibling_; }
    // Keeps the global placement; nothing happens for the current parent.
    void attachTo(W4dEntity* pNewParent);
    // The entity must have a parent.
    void attachTo(W4dEntity* pNewParent, const MexTransform3d& localTransform);
    bool hasShadowChild() const;
    W4dEntity* shadowChild() const;

    // Transforms (reading applies a due motion plan once per frame).
    const MexTransform3d& localTransform() const;
    void localTransform(const MexTransform3d& transform);
    const MexTransform3d& globalTransform() const;
    // The entity must have a parent.
    void globalTransform(const MexTransform3d& transform);

    // Visibility, naming and data.
    bool visible() const;
    void visible(bool on);
    void name(std::string_view text);
    const UtlPooledString& name() const;
    void nameOut(string* pText) const;
    // A number of game code's choosing (a world id), never a pointer.
    std::uint32_t clientData() const;
    void clientData(std::uint32_t value);
    std::int32_t ownerData() const;
    void ownerData(std::int32_t value);
    std::uint32_t linkId() const;
    void linkId(std::uint32_t id);
    std::uint32_t externalId() const;
    void externalId(std::uint32_t id);
    // 1, 2, 3 ... in call order.
    static std::uint32_t nextUniqueId();
    bool doNotLight() const;
    void doNotLight(bool on);
    bool hasSubject() const;
    W4dSubject* pSubject() const;
    // Drawn in the latest render pass or the one before.
    bool wasRecentlyRendered() const;
    std::uint32_t lastRenderPass() const;
    void lastRenderPass(std::uint32_t pass);

    // Flags.
    bool isDomain() const;
    bool isRoot() const;
    bool isShadow() const;
    bool isClipper() const;
    bool isLight() const;
    bool lineTestClass() const;
    void lineTestClass(bool on);
    bool isQueuedForDeletion() const;
    // The deletion queue marks and unmarks.
    void queuedForDeletion(bool on);

    // Plans and animation.
    W4dEntityPlan& entityPlan() const;
    W4dEntityPlan& entityPlanForEdit() const;
    AnimationTablePtr* animations();
    void animations(const AnimationTablePtr& table);
    bool hasAnimations() const;
    void clearAnimation(std::uint32_t animationId);
    void clearAnimationsRecursive();
    // The latest end of that animation's plans here and on every link below.
    double endTime(std::uint32_t animationId);

    // Scale.
    // A unit scale clears the scale.
    void scale(const RenScale& scale, bool recursive);
    void clearScale(bool recursive);
    bool hasScale() const;
    // The unit scale when there is none; applies a due scale plan once per frame.
    const RenScale& scale() const;
    void propagateScalePlan(const ScalePlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                            std::uint32_t animationId);
    void keepUnscaledPosition(bool keep);
    void unscaledPosition(const MexPoint3d& position);

    // Visual and composite.
    bool hasPhysicalObject() const;
    W4dPhysicalObject* physicalObject() const;
    // Takes ownership; the entity holds none at that moment.
    void physicalObject(W4dPhysicalObject* pObject);
    void clearPhysicalObject();
    // Takes the visual out without deleting it (its material plans go).
    W4dPhysicalObject* releasePhysicalObject();
    bool isSolid() const;
    bool isComposite() const;
    W4dIComposite& composite() const;
    // The given entities become the composite's top-level links with all below them.
    void makeComposite(const Entities& parts);
    bool findLink(std::string_view name, W4dEntity** ppLink) const;
    bool findLinkByPooledName(const UtlPooledString& name, W4dEntity** ppLink) const;
    bool isHeld() const;
    // The composite of which this entity is a link.
    W4dEntity* owningComposite() const;
    // Takes ownership.
    void compositeBoundingVolume(RenBoundingVolume* pVolume);
    void updateCompositeSolidity();
    const RenBoundingVolume& boundingVolume() const;
    bool updateBoundingVolume();
    void meshInstanceAlpha(float alpha);
    // scope 1: the whole subtree; otherwise the links.
    void meshInstanceFlag(bool on, int scope);
    bool meshInstanceFlag() const;
    void inheritMeshInstanceFlag(int scope);

    // The lights that this subtree carries; made on first use.
    bool hasLocalLightList() const;
    W4dLocalLightList& localLightList();

    // Domains. The domain is told in either case.
    void intersects(W4dDomain* pDomain, bool on);
    bool isIntersecting(const W4dDomain* pDomain) const;
    bool hasIntersectingDomains() const;
    const Domains& intersectingDomains() const;
    void intersectingDomains(const Domains& domains);
    void clearIntersectingDomains();

    // False only for an entity made for reading that was never read.
    bool hasImplementation() const { return pImpl_ != nullptr; }
    // The nearest domain among the parent and its ancestors.
    W4dDomain* containingDomain() const;
    bool findContainingDomain(W4dDomain** ppDomain) const;

    // The implementation, for the model readers and the plan code.
    W4dEntityImpl& entityImpl() const { return *pImpl_; }

    friend void perWrite(PerOstream&, const W4dEntity&);
    friend void perRead(PerIstream&, W4dEntity&);
    friend std::ostream& operator<<(std::ostream&, const W4dEntity&);

protected:
    // For derived entities that set their own flags.
    void setFlag(std::uint8_t bit, bool on);
    void setSecondFlag(std::uint8_t bit, bool on);

private:
    friend class W4dEntityPlan;
    friend class W4dIComposite;
    friend class W4dEntityImpl;

    void linkUnder(W4dEntity* pParent);
    // Out of the parent's child list, or the owning composite's chain.
    void unlink();
    void invalidateCache();
    // Made on first use; the visual is told of it.
    W4dEntityScale& scaleObject();
    static void collectLights(W4dEntity& entity, ctl_pvector<W4dLight>& lights);
    void propagateScalePlanBelow(const ScalePlanPtr& plan, const MexTransform3d& frame, const double& startTime,
                                 std::uint32_t repetitions, std::uint32_t animationId);
    bool ownVolumeIntersects(const MexLine3d& line, const RenBoundingVolume& volume, float* pDistance) const;

    W4dEntityImpl* pImpl_ = nullptr;
    W4dEntity* pParent_ = nullptr;
    W4dEntity* pFirstChild_ = nullptr;
    W4dEntity* pPrevSibling_ = nullptr;
    W4dEntity* pNextSibling_ = nullptr;
};
