/*
 * Opens a text library once, then fetches and converts a text on each string() call: the raw text
 * goes into a buffer that grows until it fits, and its percent markers are then rewritten. The
 * installed table is a bare process-wide pointer that the table's destructor does not reset, so it
 * must be removed before the table is destroyed.
 */
#include "gui/stringtable.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"

#include "platform/strings/strings.hpp"

#include <memory>
#include <ostream>

namespace
{
GuiStringTable* pInstalledTable = nullptr;

// The library's loader stops trying beyond this size.
constexpr std::size_t maxBufferSize = 536870911;
constexpr char markerCharacter = 27;
} // namespace

GuiStringTable::GuiStringTable(const SysPathName& libraryName)
    : directory_("./"), libraryName_(libraryName), pLibrary_(platform::strings::open(libraryName.c_str()))
{
    if (!pLibrary_)
        return;
    BaseUserError& errors = BaseUserError::instance();
    for (const platform::strings::Problem& problem : pLibrary_->problems())
    {
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << pLibrary_->path() << " line " << problem.line << ": " << problem.reason
                        << "; the line is skipped" << std::endl;
    }
}

GuiStringTable::~GuiStringTable() = default;

bool GuiStringTable::loaded() const
{
    return pLibrary_ != nullptr;
}

::string GuiStringTable::string(std::uint32_t id) const
{
    std::size_t size = 200;
    std::unique_ptr<char[]> pBuffer;
    std::size_t length = 0;
    for (;;)
    {
        pBuffer = std::make_unique<char[]>(size);
        length = platform::strings::load(pLibrary_.get(), id, pBuffer.get(), size);
        // A text that fills the buffer may have been cut, so it is loaded again: with 200
        // characters a length of 198 is accepted, while 199 leads to a buffer of 400.
        if (length < size - 1)
            break;
        // Tested after the load: 419430400 is still below the limit, so 838860800 is the last size
        // tried before giving up with an empty text.
        if (size >= maxBufferSize)
            return ::string();
        size *= 2;
    }

    ::string result;
    result.reserve(length);
    bool insideMarker = false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = pBuffer[i];
        // A double percent is a literal only outside a marker. In "%1%%2%" the second percent
        // closes the first marker and the third opens the next, so all four become
        // markerCharacter; "50%%" becomes "50%".
        if (c != '%')
            result.push_back(c);
        else if (!insideMarker && i + 1 < length && pBuffer[i + 1] == '%')
        {
            result.push_back('%');
            ++i;
        }
        else
        {
            result.push_back(markerCharacter);
            insideMarker = !insideMarker;
        }
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const GuiStringTable& table)
{
    baseWriteDebugStart(out, "GuiStringTable", &table);
    out << "directory " << table.directory_.pathname() << " library " << table.libraryName_.pathname()
        << (table.pLibrary_ ? " loaded, " : " not loaded, ") << (table.pLibrary_ ? table.pLibrary_->size() : 0)
        << " texts" << std::endl;
    baseWriteDebugEnd(out, "GuiStringTable", &table);
    return out;
}

void installGuiStringTable(GuiStringTable* pTable)
{
    pInstalledTable = pTable;
}

void removeGuiStringTable()
{
    pInstalledTable = nullptr;
}

GuiStringTable* installedGuiStringTable()
{
    return pInstalledTable;
}
