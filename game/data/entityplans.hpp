#pragma once
// Timed plans that the spell effects and actor animations lay on model entities: a named
// animation looked up, a fade of the meshes in or out, and a scale of the whole entity, each at
// once or after a hold.

#include <string_view>

class MexVec3;
class W4dEntity;
class W4dEntityAnimation;

// True, with the animation, when the entity has an animation table holding one of that name
// (without regard to case); the out argument is untouched otherwise.
bool findEntityPlan(W4dEntity& entity, std::string_view name, W4dEntityAnimation** ppAnimation);

// The alpha of the entity's meshes and of its links' meshes moves from the start alpha to the
// end alpha over the duration; the entity's other children keep theirs.
void applyMeshAlphaPlan(W4dEntity* pEntity, int nLevelsOfDetail, double startTime, double duration,
                        float startAlpha, float endAlpha);
// The start alpha holds until the hold time, then moves to the end alpha at the end time (both
// seconds after the start time).
void applyDelayedMeshAlphaPlan(W4dEntity* pEntity, int nLevelsOfDetail, double startTime, double holdTime,
                               double endTime, float startAlpha, float endAlpha);

// The scale of the entity, its children and its links, per axis, from the start to the end scale.
void applyScalePlan(W4dEntity* pEntity, double startTime, double duration, const MexVec3& startScale,
                    const MexVec3& endScale);
void applyDelayedScalePlan(W4dEntity* pEntity, double startTime, double holdTime, double endTime,
                           const MexVec3& startScale, const MexVec3& endScale);
