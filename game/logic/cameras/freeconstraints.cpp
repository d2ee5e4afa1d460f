/*
 * Computes the new camera transform for the two constraints that do not limit the camera. The free
 * one integrates the motion state's velocities over the time step; the first-person one derives
 * the view from a link of the local wizard's model.
 */
#include "game/logic/cameras/freeconstraints.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/eulerangles.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "world/camera.hpp"

void VLLogFreeMotionConstraint::apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt)
{
    const VLLogCameraMotionState& s = *pState;
    const MexPoint3d p = pTransform->position();
    MexEulerAngles angles;
    pTransform->rotation(angles);

    // Starts from the rotation alone, so that the turn about the world axis does not swing the
    // camera around the origin; the position is put back afterwards. With dt 0.5 a vertical
    // velocity of 4 adds 2 to z.
    MexTransform3d result(angles);
    result.transformBy(MexTransform3d(MexQuaternion(s.turnAxis, float(-(dt * s.turn)))));
    result.setPosition(MexPoint3d(p.x(), p.y(), float(p.z() + dt * s.vertical)));
    // The move precedes pitch and roll, so it uses the orientation from before this step's changes
    // to them.
    MexVec3 move = s.forwardAxis * float(dt * s.forward);
    move += s.sideAxis * float(dt * s.side);
    result.translate(move);
    result.transform(MexTransform3d(MexQuaternion(s.pitchAxis, float(dt * s.pitch))));
    result.transform(MexTransform3d(MexQuaternion(s.forwardAxis, float(dt * s.roll))));
    *pTransform = result;
}

void VLLogFirstPersonMotionConstraint::apply(MexTransform3d* pTransform, VLLogCameraMotionState*, double)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.localRaceHasController())
    {
        *pTransform = pCamera_->globalTransform();
        return;
    }
    const VLLogController& controller = scenario.localController();
    if (!controller.hasWizard() || controller.wizard()->isDead())
        return;
    W4dEntity* pLink = nullptr;
    const W4dEntity* pWizard = controller.wizard()->pEntity();
    // The hip serves only when there is no head link.
    if (!pWizard || (!pWizard->findLink("head", &pLink) && !pWizard->findLink("hip", &pLink)))
        return;
    const MexTransform3d& link = pLink->globalTransform();
    // Both points are in the link's own frame and differ by 2 along x, which fixes the viewing
    // direction once they are transformed.
    MexPoint3d eye(0, 0, 1);
    MexPoint3d ahead(2, 0, 1);
    link.transform(eye);
    link.transform(ahead);
    pTransform->setFromAxes(MexTransform3d::X_XZ, MexVec3(eye, ahead), MexVec3(0, 0, 1), eye);
}
