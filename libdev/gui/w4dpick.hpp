#pragma once
// The line search under the pointer that the 3D command groups share: a line of 500,000 world units
// from the scene's camera through the pointer (orthographic cameras: from the point under the
// pointer on the near plane along the camera's viewing axis), searched from a domain with a filter
// and an optional intersection tester.

#include "gui/cursor.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"

class W4dDomain;
class W4dEntity;
class W4dIntersectionTester;
class W4dLineTestFilter;
class W4dScene;

// The scene must have a camera.
MexLine3d guiW4dPickLine(const W4dScene& scene, const GuiCursor::Position& position);

struct GuiW4dPickResult
{
    W4dEntity* pEntity = nullptr;
    MexPoint3d point;
};

// The nearest entity that the pick line meets in the scene, searched from the domain that holds the
// camera (with useTerrainDomain, an orthographic camera's search starts from the terrain domain under
// the line's start when the scene's root has one; a line starting beyond the level's ground is
// searched from the terrain domain where it first comes over the ground). False for a scene without a camera or without a
// domain to search from.
bool guiW4dPick(const W4dScene& scene, const GuiCursor::Position& position, W4dLineTestFilter& filter,
                W4dIntersectionTester* pTester, bool useTerrainDomain, GuiW4dPickResult* pResult);
