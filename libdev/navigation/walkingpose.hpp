#pragma once
// What the walking step asks of a body's pose: the longest step that still lets the turn towards
// the wanted direction be finished, and how the body stands on sloping ground (the slope's speed
// factor and the entity's axes by walk style).

class MexVec2;
class MexVec3;
class NavBodyState;
class NavMobileActorImpl;
struct NavTurnResult;

// May shorten step; 0 when the wanted direction lies behind the turned heading.
void limitStepForTurn(const NavMobileActorImpl& body, const MexVec2& wanted, const NavTurnResult& turn,
                      float distance, double dt, float& step);
// Sets the pose's slope factor from the terrain normal and places the body's entity at the pose.
void applyWalkingPose(NavMobileActorImpl& body, NavBodyState& pose, const MexVec3& normal);
