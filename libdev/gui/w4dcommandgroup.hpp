#pragma once
// GuiW4dCommandGroup: a command group whose targets are entities of 3D scenes. The target under the
// pointer is found by a line from the camera of each scene in turn through the pointer (the first
// scene added first); the first scene whose line hits an entity decides, through the
// GuiW4dCursorTarget records that name the entities standing for each target. A hit on an entity of
// no record hides whatever lies behind it, in that scene and the later ones.
//
// GuiW4dCursorTarget: one record, tying a list of entities to one cursor target of the group. Without
// exact matching a descendant of a listed entity matches too. The record registers with its group
// while it lives; the first registered record that matches wins.

#include "gui/commandgroup.hpp"

#include "containers/string.hpp"

#include <cstddef>
#include <memory>

class MexPoint3d;
class W4dEntity;
class W4dIntersectionTester;
class W4dLineTestFilter;
class W4dScene;
class GuiW4dCommandGroupImpl;
class GuiW4dCursorTarget;
class GuiW4dCursorTargetImpl;

class GuiW4dCommandGroup : public GuiCommandGroup
{
public:
    GuiW4dCommandGroup();
    // Deletes the key handlers (whose records unregister), then its own part.
    ~GuiW4dCommandGroup() override;

    // Appended unless present; the scenes are not owned.
    void addScene(W4dScene* pScene);
    // Nothing for a scene not in the list.
    void removeScene(W4dScene* pScene);
    void removeAllScenes();
    std::size_t sceneCount() const;
    W4dScene* scene(std::size_t index) const;

    // Called by the records' constructors and destructors.
    void addW4dCursorTarget(GuiW4dCursorTarget* pRecord);
    void removeW4dCursorTarget(GuiW4dCursorTarget* pRecord);

protected:
    bool findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor) override;

    // The first record in registration order that contains the hit entity.
    virtual bool findW4dCursorTarget(W4dScene* pScene, W4dEntity* pHit, const MexPoint3d& hitPoint,
                                     GuiW4dCursorTarget** ppRecord);
    // The filter of the scene's line tests: by default one that accepts only entities with a visual
    // that may be picked (filter word 2).
    virtual W4dLineTestFilter& lineTestFilter(W4dScene* pScene);
    // True with a tester that replaces the entities' own line tests; the base has none.
    virtual bool intersectionTester(W4dScene* pScene, W4dIntersectionTester** ppTester);

private:
    std::unique_ptr<GuiW4dCommandGroupImpl> pImpl_;
};

class GuiW4dCursorTarget
{
public:
    // Registers with the group.
    GuiW4dCursorTarget(GuiW4dCommandGroup& group, GuiCursorTarget* pTarget, bool exactMatch);
    // Unregisters from the group.
    virtual ~GuiW4dCursorTarget();
    GuiW4dCursorTarget(const GuiW4dCursorTarget&) = delete;
    GuiW4dCursorTarget& operator=(const GuiW4dCursorTarget&) = delete;

    virtual bool containsEntity(const W4dEntity* pEntity) const;
    virtual string name() const { return "GuiW4dCursorTarget"; }

    // Not owned.
    void addEntity(W4dEntity* pEntity);
    void removeEntity(W4dEntity* pEntity);
    void removeAllEntities();
    GuiCursorTarget* cursorTarget() const;

private:
    std::unique_ptr<GuiW4dCursorTargetImpl> pImpl_;
};
