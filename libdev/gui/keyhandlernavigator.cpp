/*
 * Keeps a remembered focus among the registered handlers and routes input by it. A key goes to the
 * focused handler first; if that declines, the command links and then the key links are searched
 * for a new focus, and what is left goes to the unhandled hook. Focus gained or lost by the
 * navigator is passed on to the remembered handler, which makes nested navigators work as a chain.
 * A shortcut is handled in two calls: isShortcutKey stores the handler it finds, and doExecute
 * runs it.
 */
#include "gui/keyhandlernavigator.hpp"

#include "gui/commandgroup.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include "devices/keyevent.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// Looked up once and kept; none reads as "not translated".
const GuiTranslator* navigatorTranslator()
{
    // The lookup happens at the first key event that reaches the link search. A translator
    // registered after that is not picked up, since a null result is kept too.
    static const GuiTranslator* const pTranslator =
        GuiTranslatorManager::instance().translator("GuiKeyHandlerNavigator");
    return pTranslator;
}
} // namespace

class GuiKeyHandlerNavigatorImpl
{
public:
    struct KeyLink
    {
        GuiKeyHandler* pFrom;
        GuiKeyHandler* pTo;
        DevKeyEvent key;
    };
    struct CommandLink
    {
        GuiKeyHandler* pFrom;
        GuiKeyHandler* pTo;
        std::int32_t commandId;
    };

    // The target of the first link from current that matches, followed on past disabled handlers;
    // null when there is none. Each handler is visited once, so a loop of disabled handlers ends.
    template <typename Link, typename Matches>
    static GuiKeyHandler* search(const std::vector<Link>& links, GuiKeyHandler* pStart, Matches matches)
    {
        // With links A to B and B to C on one key and B disabled, a search from A notes B, goes on
        // from there and returns C. If C is disabled as well and links back to B, B is found in
        // the visited list and the result is null.
        std::vector<const GuiKeyHandler*> visited{pStart};
        GuiKeyHandler* pCurrent = pStart;
        for (;;)
        {
            const auto link = std::find_if(links.begin(), links.end(), [&](const Link& candidate) {
                // Links back to the start are passed over; returning the start would make the
                // focused handler lose and regain the focus for nothing.
                return candidate.pFrom == pCurrent && candidate.pTo != pStart && matches(candidate);
            });
            if (link == links.end())
                return nullptr;
            GuiKeyHandler* pTo = link->pTo;
            if (!pTo->isDisabled())
                return pTo;
            if (std::find(visited.begin(), visited.end(), pTo) != visited.end())
                return nullptr;
            visited.push_back(pTo);
            pCurrent = pTo;
        }
    }

    std::vector<GuiKeyHandler*> handlers;
    std::vector<KeyLink> keyLinks;
    std::vector<CommandLink> commandLinks;
    // Found by the last isShortcutKey.
    mutable GuiKeyHandler* pShortcutHandler = nullptr;
    // Kept while the navigator is without the focus, so that the focus later returns to the same
    // handler.
    GuiKeyHandler* pFocused = nullptr;
};

GuiKeyHandlerNavigator::GuiKeyHandlerNavigator(GuiCommandGroup* pGroup)
    : GuiKeyHandler(pGroup), pImpl_(std::make_unique<GuiKeyHandlerNavigatorImpl>())
{
}

GuiKeyHandlerNavigator::GuiKeyHandlerNavigator(GuiKeyHandlerNavigator* pNavigator)
    : GuiKeyHandler(pNavigator), pImpl_(std::make_unique<GuiKeyHandlerNavigatorImpl>())
{
}

GuiKeyHandlerNavigator::~GuiKeyHandlerNavigator()
{
    while (!pImpl_->handlers.empty())
    {
        GuiKeyHandler* pHandler = pImpl_->handlers.front();
        // Removal shortens the list, which ends the loop. Clearing the back pointer then keeps the
        // handler's destructor from calling a navigator that no longer exists.
        removeKeyHandler(pHandler);
        pHandler->clearNavigator();
    }
}

void GuiKeyHandlerNavigator::addKeyHandler(GuiKeyHandler* pHandler)
{
    pImpl_->handlers.push_back(pHandler);
    keyHandlerAdded(pHandler);
}

void GuiKeyHandlerNavigator::removeKeyHandler(GuiKeyHandler* pHandler)
{
    GuiKeyHandlerNavigatorImpl& impl = *pImpl_;
    std::erase(impl.handlers, pHandler);
    // No focusLost here, as the handler is usually being destroyed. Until another handler is
    // focused, keys go straight to the unhandled hook.
    if (impl.pFocused == pHandler)
        impl.pFocused = nullptr;
    if (impl.pShortcutHandler == pHandler)
        impl.pShortcutHandler = nullptr;
    // No link may lead to or from a handler that is gone.
    std::erase_if(impl.keyLinks, [&](const auto& link) { return link.pFrom == pHandler || link.pTo == pHandler; });
    std::erase_if(impl.commandLinks, [&](const auto& link) { return link.pFrom == pHandler || link.pTo == pHandler; });
}

bool GuiKeyHandlerNavigator::containsKeyHandler(const GuiKeyHandler* pHandler) const
{
    return std::find(pImpl_->handlers.begin(), pImpl_->handlers.end(), pHandler) != pImpl_->handlers.end();
}

const std::vector<GuiKeyHandler*>& GuiKeyHandlerNavigator::keyHandlers() const
{
    return pImpl_->handlers;
}

bool GuiKeyHandlerNavigator::hasFocusedKeyHandler() const
{
    return pImpl_->pFocused != nullptr;
}

GuiKeyHandler* GuiKeyHandlerNavigator::focusedKeyHandler() const
{
    return pImpl_->pFocused;
}

void GuiKeyHandlerNavigator::setFocusedKeyHandler(GuiKeyHandler* pHandler)
{
    GuiKeyHandlerNavigatorImpl& impl = *pImpl_;
    if (hasFocus())
    {
        if (GuiKeyHandler* pOld = impl.pFocused)
        {
            // Cleared before the hook, so that hasFocus() is already false for the old handler
            // inside lostFocus. The new one is likewise stored before its hook runs.
            impl.pFocused = nullptr;
            pOld->focusLost();
        }
        impl.pFocused = pHandler;
        pHandler->focusGained();
        return;
    }
    // Stored before the request climbs, or gainedFocus would pick the initial handler instead. For
    // a button on navigator B, itself on navigator A, with neither focused: B stores the button, A
    // stores B, and the group focuses A. A's focusGained then reaches B, and B's reaches the
    // button.
    impl.pFocused = pHandler;
    // The navigator's gainedFocus then tells the new handler.
    if (GuiKeyHandlerNavigator* pOwner = navigator())
        pOwner->setFocusedKeyHandler(this);
    else
    {
        commandGroup().setFocusedKeyHandler(this);
        focusGained();
    }
}

void GuiKeyHandlerNavigator::addCommandLink(std::int32_t commandId, GuiKeyHandler* pFrom, GuiKeyHandler* pTo)
{
    std::vector<GuiKeyHandlerNavigatorImpl::CommandLink>& links = pImpl_->commandLinks;
    const auto found = std::find_if(links.begin(), links.end(), [&](const auto& link) {
        return link.commandId == commandId && link.pFrom == pFrom;
    });
    // Redirecting in place keeps at most one link for a handler and command, so the search has no
    // rival matches to choose from.
    if (found != links.end())
        found->pTo = pTo;
    else
        links.push_back({pFrom, pTo, commandId});
}

void GuiKeyHandlerNavigator::addKeyLink(const DevKeyEvent& key, GuiKeyHandler* pFrom, GuiKeyHandler* pTo)
{
    std::vector<GuiKeyHandlerNavigatorImpl::KeyLink>& links = pImpl_->keyLinks;
    const auto found = std::find_if(links.begin(), links.end(),
                                    [&](const auto& link) { return link.pFrom == pFrom && link.key == key; });
    if (found != links.end())
        found->pTo = pTo;
    else
        links.push_back({pFrom, pTo, key});
}

void GuiKeyHandlerNavigator::doExecute()
{
    if (GuiKeyHandler* pHandler = pImpl_->pShortcutHandler)
        pHandler->execute();
}

bool GuiKeyHandlerNavigator::isShortcutKey(const DevKeyEvent& event) const
{
    GuiKeyHandlerNavigatorImpl& impl = *pImpl_;
    // Reset first, so a failed query leaves nothing for doExecute to run. A nested navigator found
    // below has stored its own match in the same way, and execute() follows that chain down.
    impl.pShortcutHandler = nullptr;
    for (GuiKeyHandler* pHandler : impl.handlers)
        if (!pHandler->isDisabled() && pHandler->isShortcut(event))
        {
            impl.pShortcutHandler = pHandler;
            return true;
        }
    return false;
}

void GuiKeyHandlerNavigator::commandGroupActivated()
{
    if (!pImpl_->pFocused)
        chooseInitialFocus();
    navigatorActivated();
}

void GuiKeyHandlerNavigator::commandGroupDeactivated()
{
    navigatorDeactivated();
}

void GuiKeyHandlerNavigator::gainedFocus()
{
    // The choice may still be null, for instance with no handlers registered, hence the second
    // check.
    if (!pImpl_->pFocused)
        chooseInitialFocus();
    if (GuiKeyHandler* pFocused = pImpl_->pFocused)
        pFocused->focusGained();
    navigatorGainedFocus();
}

void GuiKeyHandlerNavigator::lostFocus()
{
    if (GuiKeyHandler* pFocused = pImpl_->pFocused)
        pFocused->focusLost();
    navigatorLostFocus();
}

bool GuiKeyHandlerNavigator::doProcessKeyEvent(const DevKeyEvent& event)
{
    GuiKeyHandlerNavigatorImpl& impl = *pImpl_;
    // A focused handler that takes the event may delete anything, this navigator included.
    if (impl.pFocused && !impl.pFocused->isDisabled() && impl.pFocused->processKeyEvent(event))
        return true;
    // Read afresh: the handler that declined the event may have moved the focus or been removed. A
    // disabled handler gets no keys, but the focus can still be led away from it.
    if (GuiKeyHandler* pOld = impl.pFocused)
    {
        GuiKeyHandler* pTarget = nullptr;
        std::int32_t commandId = 0;
        const GuiTranslator* pTranslator = navigatorTranslator();
        if (pTranslator && pTranslator->translate(event, &commandId))
            pTarget = GuiKeyHandlerNavigatorImpl::search(impl.commandLinks, pOld,
                                                         [&](const auto& link) { return link.commandId == commandId; });
        // Key links are the fallback, used when there is no translator, no translation, or no
        // enabled target along the command links.
        if (!pTarget)
            pTarget = GuiKeyHandlerNavigatorImpl::search(impl.keyLinks, pOld,
                                                         [&](const auto& link) { return link.key == event; });
        if (pTarget)
        {
            impl.pFocused = nullptr;
            pOld->focusLost();
            impl.pFocused = pTarget;
            pTarget->focusGained();
            return true;
        }
    }
    return unhandledNavigatorKeyEvent(event);
}

bool GuiKeyHandlerNavigator::doProcessCharEvent(const DevCharEvent& event)
{
    GuiKeyHandler* pFocused = pImpl_->pFocused;
    return pFocused && !pFocused->isDisabled() && pFocused->processCharEvent(event);
}

void GuiKeyHandlerNavigator::chooseInitialFocus()
{
    // The first handler is taken even if it is disabled.
    if (!pImpl_->handlers.empty())
        pImpl_->pFocused = pImpl_->handlers.front();
}

std::ostream& operator<<(std::ostream& out, const GuiKeyHandlerNavigator& navigator)
{
    const GuiKeyHandlerNavigatorImpl& impl = *navigator.pImpl_;
    return out << static_cast<const GuiKeyHandler&>(navigator) << " handlers " << impl.handlers.size() << " key links "
               << impl.keyLinks.size() << " command links " << impl.commandLinks.size()
               << (impl.pFocused ? " focusing " + std::string(impl.pFocused->name().view()) : std::string());
}
