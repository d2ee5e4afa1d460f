/*
 * Goes through its scene and handler pairs from the newest to the oldest, picks into each scene
 * and lets the handler of the first scene hit turn the entity into a cursor target. The group
 * deletes its handlers, either on removal or in its destructor. A scene may stand in several
 * pairs, of which removePickHandler takes the earliest.
 */
#include "gui/w4dflexicommandgroup.hpp"

#include "gui/w4dpick.hpp"
#include "gui/w4dpickhandler.hpp"

#include "world/linetestfilter.hpp"

#include <utility>
#include <vector>

namespace
{
// Accepts entities with a visual whose pick exclusion is clear.
constexpr std::uint32_t PICKABLE_ONLY = 2;
} // namespace

class GuiW4dFlexiCommandGroupImpl
{
public:
    GuiW4dFlexiCommandGroupImpl() { pairs.reserve(2); }

    std::vector<std::pair<W4dScene*, GuiW4dPickHandler*>> pairs;
};

GuiW4dFlexiCommandGroup::GuiW4dFlexiCommandGroup() : pImpl_(std::make_unique<GuiW4dFlexiCommandGroupImpl>()) {}

GuiW4dFlexiCommandGroup::~GuiW4dFlexiCommandGroup()
{
    deleteKeyHandlers();
    auto& pairs = pImpl_->pairs;
    while (!pairs.empty())
    {
        // The pair leaves the list before its handler is deleted, so the list never holds a dead
        // pointer while a handler's destructor runs.
        GuiW4dPickHandler* pHandler = pairs.back().second;
        pairs.pop_back();
        delete pHandler;
    }
    pImpl_.reset();
}

void GuiW4dFlexiCommandGroup::addPickHandler(W4dScene* pScene, GuiW4dPickHandler* pHandler)
{
    pImpl_->pairs.emplace_back(pScene, pHandler);
}

void GuiW4dFlexiCommandGroup::removePickHandler(W4dScene* pScene)
{
    auto& pairs = pImpl_->pairs;
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
        if (it->first == pScene)
        {
            // Copied out first because erase invalidates the iterator, which is also why the loop
            // must end here.
            GuiW4dPickHandler* pHandler = it->second;
            pairs.erase(it);
            delete pHandler;
            return;
        }
}

bool GuiW4dFlexiCommandGroup::hasPickHandler(W4dScene* pScene) const
{
    for (const auto& pair : pImpl_->pairs)
        if (pair.first == pScene)
            return true;
    return false;
}

bool GuiW4dFlexiCommandGroup::findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor)
{
    const auto& pairs = pImpl_->pairs;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    {
        W4dIntersectionTester* pTester = nullptr;
        intersectionTester(it->first, &pTester);
        GuiW4dPickResult hit;
        // With false, an orthographic camera's search starts in the camera's own domain unless the
        // line comes in from outside the level's ground. A handler that answers false ends the
        // search too; older pairs are not tried.
        if (guiW4dPick(*it->first, cursor.position(), lineTestFilter(it->first), pTester, false, &hit))
            return it->second->cursorTargetForEntity(*hit.pEntity, hit.point, pTarget);
    }
    return false;
}

W4dLineTestFilter& GuiW4dFlexiCommandGroup::lineTestFilter(W4dScene*)
{
    static W4dLineTestFilter filter(PICKABLE_ONLY);
    return filter;
}

void GuiW4dFlexiCommandGroup::intersectionTester(W4dScene*, W4dIntersectionTester**) {}
