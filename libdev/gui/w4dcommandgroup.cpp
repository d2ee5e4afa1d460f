/*
 * Finds the cursor target under the pointer by picking into each scene in turn and asking the
 * registered records which of them contains the entity hit. Records enter themselves in their
 * constructor and leave in their destructor through a reference to the group, so a record must not
 * outlive its group. The group holds plain pointers to scenes and records and deletes neither
 * list's objects itself. Derived groups can replace the filter, the tester and the record search.
 */
#include "gui/w4dcommandgroup.hpp"

#include "gui/w4dpick.hpp"

#include "world/entity.hpp"
#include "world/linetestfilter.hpp"

#include <algorithm>
#include <vector>

namespace
{
// Accepts entities with a visual whose pick exclusion is clear.
constexpr std::uint32_t PICKABLE_ONLY = 2;
} // namespace

class GuiW4dCommandGroupImpl
{
public:
    GuiW4dCommandGroupImpl()
    {
        records.reserve(64);
        scenes.reserve(4);
    }

    // Kept in registration order, since findW4dCursorTarget takes the first match.
    std::vector<GuiW4dCursorTarget*> records;
    std::vector<W4dScene*> scenes;
};

GuiW4dCommandGroup::GuiW4dCommandGroup() : pImpl_(std::make_unique<GuiW4dCommandGroupImpl>()) {}

GuiW4dCommandGroup::~GuiW4dCommandGroup()
{
    // Must come before the reset, because records destroyed along with the handlers still erase
    // themselves from the list in pImpl_.
    deleteKeyHandlers();
    pImpl_.reset();
}

void GuiW4dCommandGroup::addScene(W4dScene* pScene)
{
    std::vector<W4dScene*>& scenes = pImpl_->scenes;
    if (std::find(scenes.begin(), scenes.end(), pScene) == scenes.end())
        scenes.push_back(pScene);
}

void GuiW4dCommandGroup::removeScene(W4dScene* pScene)
{
    std::erase(pImpl_->scenes, pScene);
}

void GuiW4dCommandGroup::removeAllScenes()
{
    pImpl_->scenes.clear();
}

std::size_t GuiW4dCommandGroup::sceneCount() const
{
    return pImpl_->scenes.size();
}

W4dScene* GuiW4dCommandGroup::scene(std::size_t index) const
{
    // The index must be below sceneCount(), as the vector does not check it.
    return pImpl_->scenes[index];
}

void GuiW4dCommandGroup::addW4dCursorTarget(GuiW4dCursorTarget* pRecord)
{
    pImpl_->records.push_back(pRecord);
}

void GuiW4dCommandGroup::removeW4dCursorTarget(GuiW4dCursorTarget* pRecord)
{
    // pImpl_ is null once the group's destructor has reset it; a record that unregisters after
    // that has no list to leave.
    if (pImpl_)
        std::erase(pImpl_->records, pRecord);
}

bool GuiW4dCommandGroup::findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor)
{
    for (W4dScene* pScene : pImpl_->scenes)
    {
        W4dIntersectionTester* pTester = nullptr;
        // A false answer discards whatever an override may have written to the tester.
        if (!intersectionTester(pScene, &pTester))
            pTester = nullptr;
        GuiW4dPickResult hit;
        // Only a scene without a hit passes the pointer on to the next one.
        if (!guiW4dPick(*pScene, cursor.position(), lineTestFilter(pScene), pTester, true, &hit))
            continue;
        GuiW4dCursorTarget* pRecord = nullptr;
        // The second test covers an override that returns true but leaves the record null. On this
        // way out pTarget keeps its old value.
        if (!findW4dCursorTarget(pScene, hit.pEntity, hit.point, &pRecord) || !pRecord)
            return false;
        pTarget = pRecord->cursorTarget();
        return true;
    }
    return false;
}

bool GuiW4dCommandGroup::findW4dCursorTarget(W4dScene*, W4dEntity* pHit, const MexPoint3d&,
                                             GuiW4dCursorTarget** ppRecord)
{
    for (GuiW4dCursorTarget* pRecord : pImpl_->records)
        if (pRecord->containsEntity(pHit))
        {
            *ppRecord = pRecord;
            return true;
        }
    return false;
}

W4dLineTestFilter& GuiW4dCommandGroup::lineTestFilter(W4dScene*)
{
    // One filter serves every group and scene that uses this default, so a change made through the
    // returned reference would reach them all.
    static W4dLineTestFilter filter(PICKABLE_ONLY);
    return filter;
}

bool GuiW4dCommandGroup::intersectionTester(W4dScene*, W4dIntersectionTester**)
{
    return false;
}

class GuiW4dCursorTargetImpl
{
public:
    GuiW4dCursorTargetImpl(GuiW4dCommandGroup& group, GuiCursorTarget* pTarget, bool exactMatch)
        : group(group), pTarget(pTarget), exactMatch(exactMatch)
    {
        entities.reserve(2);
    }

    std::vector<W4dEntity*> entities;
    GuiW4dCommandGroup& group;
    GuiCursorTarget* pTarget;
    bool exactMatch;
};

GuiW4dCursorTarget::GuiW4dCursorTarget(GuiW4dCommandGroup& group, GuiCursorTarget* pTarget, bool exactMatch)
    : pImpl_(std::make_unique<GuiW4dCursorTargetImpl>(group, pTarget, exactMatch))
{
    // The record is not fully constructed yet when a derived class is being made, so the group may
    // only store the pointer here.
    group.addW4dCursorTarget(this);
}

GuiW4dCursorTarget::~GuiW4dCursorTarget()
{
    pImpl_->group.removeW4dCursorTarget(this);
}

bool GuiW4dCursorTarget::containsEntity(const W4dEntity* pEntity) const
{
    const std::vector<W4dEntity*>& entities = pImpl_->entities;
    if (pImpl_->exactMatch)
        return std::find(entities.begin(), entities.end(), pEntity) != entities.end();
    // Climbs from the hit entity through its parents. If a body is listed and its child arm is
    // hit, the arm does not match but the next step up does. A null entity ends the climb at once
    // and gives false.
    for (const W4dEntity* pListed : entities)
        for (const W4dEntity* pAncestor = pEntity; pAncestor; pAncestor = pAncestor->pParent())
            if (pAncestor == pListed)
                return true;
    return false;
}

void GuiW4dCursorTarget::addEntity(W4dEntity* pEntity)
{
    pImpl_->entities.push_back(pEntity);
}

void GuiW4dCursorTarget::removeEntity(W4dEntity* pEntity)
{
    std::vector<W4dEntity*>& entities = pImpl_->entities;
    // Takes out one entry only. addEntity does not test for duplicates, so an entity added twice
    // is still listed after one removal.
    const auto it = std::find(entities.begin(), entities.end(), pEntity);
    if (it != entities.end())
        entities.erase(it);
}

void GuiW4dCursorTarget::removeAllEntities()
{
    pImpl_->entities.clear();
}

GuiCursorTarget* GuiW4dCursorTarget::cursorTarget() const
{
    return pImpl_->pTarget;
}
