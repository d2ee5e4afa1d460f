/*
 * Forwards transform reads and writes to one entity. The two global setters skip a write they
 * judge to be no change, one by comparing change stamps and the other by comparing values, while
 * the local setter always writes. Nothing is cached: the getters copy what the entity holds at the
 * time of the call.
 */
#include "world/entitytransformtarget.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

W4dEntityTransformTarget::W4dEntityTransformTarget(W4dEntity* pEntity) : pEntity_(pEntity)
{
}

W4dEntityTransformTarget::~W4dEntityTransformTarget() = default;

void W4dEntityTransformTarget::updateGlobalTransform(const MexTransform3d& transform)
{
    if (transform.stamp() != pEntity_->globalTransform().stamp())
        pEntity_->globalTransform(transform);
}

void W4dEntityTransformTarget::orientation(const MexTransform3d& transform)
{
    MexEulerAngles angles;
    transform.rotation(angles);
    // Only the rotation is taken over; the entity keeps its local position, so passing a transform
    // at (5, 0, 0) turns the entity without moving it there.
    pEntity_->localTransform(MexTransform3d(angles, pEntity_->localTransform().position()));
}

void W4dEntityTransformTarget::globalTransform(const MexTransform3d& transform)
{
    if (!(transform == pEntity_->globalTransform()))
        pEntity_->globalTransform(transform);
}

void W4dEntityTransformTarget::globalTransform(MexTransform3d* pTransform) const
{
    *pTransform = pEntity_->globalTransform();
}

void W4dEntityTransformTarget::localTransform(const MexTransform3d& transform)
{
    pEntity_->localTransform(transform);
}

void W4dEntityTransformTarget::localTransform(MexTransform3d* pTransform) const
{
    *pTransform = pEntity_->localTransform();
}
