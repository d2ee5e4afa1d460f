#pragma once
// The demo goblin's links as a composite built in code: the torso at the top, the head, arms and
// legs under it and the eyes under the head, placed as in goblin.tqm.

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

struct Goblin
{
    Goblin()
    {
        pModel = new W4dEntity(&root, MexTransform3d());
        W4dEntity* pTorso = link(nullptr, "torso", 0, 0, 0.9f);
        W4dEntity* pHead = link(pTorso, "head", 0, 0, 0.5f);
        link(pTorso, "arm_left", 0, -0.35f, 0.05f);
        link(pTorso, "arm_right", 0, 0.35f, 0.05f);
        link(pTorso, "leg_left", 0, -0.13f, -0.6f);
        link(pTorso, "leg_right", 0, 0.13f, -0.6f);
        link(pHead, "eyes", 0.18f, 0, 0.05f);
        W4dEntity::Entities parts;
        parts.push_back(pTorso);
        pModel->makeComposite(parts);
    }

    static W4dEntity* link(W4dEntity* pParent, const char* name, float x, float y, float z)
    {
        W4dEntity* pLink = new W4dEntity(pParent, MexTransform3d(MexPoint3d(x, y, z)));
        pLink->name(name);
        return pLink;
    }

    W4dEntity root;
    W4dEntity* pModel = nullptr;
};
