/*
 * Caches fonts by path text and keeps a table of named colours, both inside one process-wide
 * instance. A font is read when first asked for and stays owned by the cache until clear(), after
 * which the next request reads its file again. Colours are separate and survive clear().
 */
#include "gui/fontmanager.hpp"

#include "base/debugprint.hpp"
#include "gui/font.hpp"

#include <map>
#include <memory>
#include <ostream>
#include <string>

class GuiFontManagerImpl
{
public:
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::unique_ptr<GuiFont>, std::less<>> fonts;
    std::map<std::string, RenColour, std::less<>> colours;
};

GuiFontManager& GuiFontManager::instance()
{
    static GuiFontManager manager;
    return manager;
}

GuiFontManager::GuiFontManager() : pImpl_(new GuiFontManagerImpl)
{
    // The built-in names are registered before any caller can add one, and emplace keeps existing
    // entries, so a later addColour("red", ...) has no effect.
    addColour("black", RenColour(0, 0, 0, 1));
    addColour("white", RenColour(1, 1, 1, 1));
    addColour("red", RenColour(1, 0, 0, 1));
    addColour("green", RenColour(0, 1, 0, 1));
    addColour("blue", RenColour(0, 0, 1, 1));
    addColour("yellow", RenColour(1, 1, 0, 1));
    addColour("magenta", RenColour(1, 0, 1, 1));
    addColour("cyan", RenColour(0, 1, 1, 1));
}

GuiFontManager::~GuiFontManager()
{
    delete pImpl_;
}

GuiFont* GuiFontManager::font(const SysPathName& path)
{
    // The path text is the key as it stands, so two spellings of one file give two separate fonts.
    const std::string key(path.pathname().c_str());
    auto it = pImpl_->fonts.find(key);
    if (it == pImpl_->fonts.end())
        it = pImpl_->fonts.emplace(key, std::make_unique<GuiFont>(path)).first;
    return it->second.get();
}

void GuiFontManager::clear()
{
    pImpl_->fonts.clear();
}

std::size_t GuiFontManager::nFonts() const
{
    return pImpl_->fonts.size();
}

void GuiFontManager::addColour(std::string_view name, const RenColour& colour)
{
    pImpl_->colours.emplace(std::string(name), colour);
}

bool GuiFontManager::hasColour(std::string_view name) const
{
    return pImpl_->colours.find(name) != pImpl_->colours.end();
}

RenColour GuiFontManager::colour(std::string_view name) const
{
    const auto it = pImpl_->colours.find(name);
    return it == pImpl_->colours.end() ? RenColour(0, 0, 0, 1) : it->second;
}

std::ostream& operator<<(std::ostream& out, const GuiFontManager& manager)
{
    baseWriteDebugStart(out, "GuiFontManager", &manager);
    for (const auto& [path, pFont] : manager.pImpl_->fonts)
        out << "font " << path << std::endl;
    for (const auto& [name, colour] : manager.pImpl_->colours)
        out << "colour " << name << " " << colour << std::endl;
    baseWriteDebugEnd(out, "GuiFontManager", &manager);
    return out;
}
