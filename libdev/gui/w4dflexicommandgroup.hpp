#pragma once
// GuiW4dFlexiCommandGroup: a command group over (scene, pick handler) pairs. The pointer's line is
// tried in the scenes from the last pair added to the first; the handler of the first scene hit names
// the target, and its answer stands. The group owns the handlers, not the scenes.

#include "gui/commandgroup.hpp"

#include <memory>

class GuiW4dFlexiCommandGroupImpl;
class GuiW4dPickHandler;
class W4dIntersectionTester;
class W4dLineTestFilter;
class W4dScene;

class GuiW4dFlexiCommandGroup : public GuiCommandGroup
{
public:
    GuiW4dFlexiCommandGroup();
    // Deletes the key handlers, then every pick handler, the last pair's first.
    ~GuiW4dFlexiCommandGroup() override;

    // Appends the pair without a test for duplicates; the group takes the handler.
    void addPickHandler(W4dScene* pScene, GuiW4dPickHandler* pHandler);
    // Deletes the handler of the first pair with the scene and drops the pair; nothing when none.
    void removePickHandler(W4dScene* pScene);
    bool hasPickHandler(W4dScene* pScene) const;

protected:
    bool findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor) override;

    // By default one that accepts only entities with a visual that may be picked (filter word 2).
    virtual W4dLineTestFilter& lineTestFilter(W4dScene* pScene);
    // Sets a tester that replaces the entities' own line tests; the base leaves it unset.
    virtual void intersectionTester(W4dScene* pScene, W4dIntersectionTester** ppTester);

private:
    std::unique_ptr<GuiW4dFlexiCommandGroupImpl> pImpl_;
};
