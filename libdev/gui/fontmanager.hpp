#pragma once
// The fonts of the GUI, each file read once and handed out for every later request of the same
// path text (case and separators as given), and the named colours of the text markup
// "<colour:name>": eight built in, more added by the game's data (the first registration of a
// name stays).

#include "containers/string.hpp"
#include "render/colour.hpp"
#include "system/pathname.hpp"

#include <iosfwd>
#include <string_view>

class GuiFont;
class GuiFontManagerImpl;

class GuiFontManager
{
public:
    static GuiFontManager& instance();

    // The cached font of the path, read on first request; the manager keeps it.
    GuiFont* font(const SysPathName& path);
    // Deletes every font; pointers handed out before are invalid afterwards.
    void clear();
    std::size_t nFonts() const;

    void addColour(std::string_view name, const RenColour& colour);
    bool hasColour(std::string_view name) const;
    // Callers ask hasColour first; black for a name not registered.
    RenColour colour(std::string_view name) const;

    GuiFontManager(const GuiFontManager&) = delete;
    GuiFontManager& operator=(const GuiFontManager&) = delete;

    friend std::ostream& operator<<(std::ostream& out, const GuiFontManager& manager);

private:
    GuiFontManager();
    ~GuiFontManager();
    GuiFontManagerImpl* pImpl_;
};
