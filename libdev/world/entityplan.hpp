#pragma once
// W4dEntityPlan: six time-ordered queues of plans that animate an entity over world time
// (motion, visibility, scale, UV, material, mesh alpha). An entry says when its plan starts, how
// often it repeats and to which named animation (animation id) it belongs. The implementation is
// made by the first queue operation or motion evaluation; most entities never carry one.

#include "containers/countedptr.hpp"
#include "containers/intrusivecountedptr.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class MexTransform3d;
class PerIstream;
class PerOstream;
class PhysMotionPlan;
class RenMaterialVec;
class RenUVTransform;
class W4dEntity;
class W4dEntityPlanImpl;
class W4dEntityScale;
class W4dMaterialPlan;
class W4dMeshPlan;
class W4dScalePlan;
class W4dTimeMapping;
class W4dUVPlan;
class W4dVisibilityPlan;

class W4dEntityPlan
{
public:
    using MotionPlanPtr = CtlIntrusiveCountedPtr<PhysMotionPlan>;
    using VisibilityPlanPtr = CtlCountedPtr<W4dVisibilityPlan>;
    using ScalePlanPtr = CtlCountedPtr<W4dScalePlan>;
    using UVPlanPtr = CtlCountedPtr<W4dUVPlan>;
    using MaterialPlanPtr = CtlCountedPtr<W4dMaterialPlan>;
    using MeshPlanPtr = CtlCountedPtr<W4dMeshPlan>;
    using TimeMappingPtr = CtlCountedPtr<W4dTimeMapping>;

    // What an evaluation did.
    enum Result
    {
        NOT_FOR_THIS_LOD = 0, // an entry is due but does not apply to the level of detail
        NOT_DUE = 1,          // the first entry starts later
        EVALUATED = 2         // the due entry was evaluated into the output
    };

    // The frame stamps of the stamped kinds.
    enum Stamp
    {
        MOTION_STAMP = 0,
        VISIBILITY_STAMP = 1,
        SCALE_STAMP = 2,
        UV_STAMP = 3,
        MESH_STAMP = 4,
        N_STAMPS = 5
    };

    W4dEntityPlan();
    // A plan read through a pointer stays unclaimed until an owner claims it.
    explicit W4dEntityPlan(PerConstructor);
    W4dEntityPlan(const W4dEntityPlan&) = delete;
    W4dEntityPlan& operator=(const W4dEntityPlan&) = delete;
    ~W4dEntityPlan();

    // True once for a plan made by reading a pointer (never for a plan held in place).
    static bool claimRead(const W4dEntityPlan* pPlan);

    W4dEntity* owner() const { return pOwner_; }
    void owner(W4dEntity* pOwner) { pOwner_ = pOwner; }

    // Queueing. Motion first drops the queued entries that start at or after the new one; scale
    // drops the entries last queued that start with the new one, in its animation, and end no
    // later (never due again); the other queues keep every entry in call order.
    void motionPlan(const MotionPlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                    std::uint32_t animationId = 0);
    void visibilityPlan(const VisibilityPlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                        std::uint32_t animationId = 0);
    void scalePlan(const ScalePlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                   std::uint32_t animationId = 0);
    void uvPlan(const UVPlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                std::uint32_t animationId = 0);
    void materialPlan(const MaterialPlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                      std::uint32_t animationId = 0);
    void meshPlan(const MeshPlanPtr& plan, const double& startTime, std::uint32_t repetitions = 1,
                  std::uint32_t animationId = 0);

    // Tests; none makes the implementation.
    bool hasMotionPlan() const;
    bool hasVisibilityPlan() const;
    bool hasScalePlan() const;
    bool hasUVPlan() const;
    bool hasMaterialPlan() const;
    bool hasMeshPlan() const;
    std::uint32_t nMaterialPlans() const;
    // The five frame stamps; the implementation must exist.
    std::uint32_t* updateStamps();
    bool hasImplementation() const { return pImpl_ != nullptr; }

    // Evaluations at a time; each reports how many entries from the front may be dropped.
    Result transform(const double& time, MexTransform3d* pTransform, std::uint32_t* pNObsolete);
    Result visible(const double& time, bool* pVisible, std::uint32_t* pNObsolete);
    Result scale(const double& time, W4dEntityScale* pScale, std::uint32_t* pNObsolete);
    Result uvTransform(const double& time, std::uint32_t lod, CtlCountedPtr<RenUVTransform>* pTransform,
                       std::uint32_t* pMaxLOD, std::uint32_t* pNObsolete);
    Result material(const double& time, std::uint32_t lod, CtlCountedPtr<RenMaterialVec>* pMaterials,
                    std::uint32_t* pNObsolete);
    Result meshAlpha(const double& time, std::uint32_t lod, float* pAlpha, std::uint32_t* pMaxLOD,
                     std::uint32_t* pNObsolete);

    // Up to n entries from the front.
    void dropFinishedMotionPlans(std::uint32_t n);
    void dropFinishedVisibilityPlans(std::uint32_t n);
    void dropFinishedScalePlans(std::uint32_t n);
    void dropFinishedUVPlans(std::uint32_t n);
    void dropFinishedMaterialPlans(std::uint32_t n);
    void dropFinishedMeshPlans(std::uint32_t n);

    void clearMotionPlans();
    // Removes the entries that are over, or superseded, at the time.
    void clearAtTime(const double& time);
    // Lets the animation's entries end with their current cycle; the latest end, 0 for none.
    double finishAnimation(std::uint32_t animationId);
    void clearAnimation(std::uint32_t animationId);
    // Plays the animation's motion entries, here and on every link below the owner, through the mapping.
    void applyTimeMapping(const TimeMappingPtr& mapping, std::uint32_t animationId);

    // The latest end of every entry queued since creation.
    double endTime() const;

    static const char* perClassName() { return "W4dEntityPlan"; }
    friend void perWrite(PerOstream&, const W4dEntityPlan&);
    friend void perRead(PerIstream&, W4dEntityPlan&);
    friend std::ostream& operator<<(std::ostream&, const W4dEntityPlan&);

private:
    W4dEntityPlanImpl& implementation();
    // The owner's sounds of the animation.
    void stopSounds(std::uint32_t animationId) const;

    W4dEntityPlanImpl* pImpl_ = nullptr;
    W4dEntity* pOwner_ = nullptr;
};
