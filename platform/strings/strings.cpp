/*
 * Finds a text file of numbered strings, parses it once and then serves lookups from memory. open
 * derives the file name and tries two folders through Library::read, which hands the whole
 * contents to parse. parse puts each line through parseId and convertText and files it in the map;
 * a bad line becomes a Problem and does not stop the rest. load sits on top of Library::text and
 * copies into the caller's buffer.
 */
#include "platform/strings/strings.hpp"

#include "platform/window/window.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::strings
{
namespace
{
// The next code point of UTF-8 text at i, which it advances; false for a malformed sequence
// (bad lead or continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
bool nextCodePoint(std::string_view text, std::size_t* pI, std::uint32_t* pCodePoint)
{
    const auto lead = static_cast<unsigned char>(text[*pI]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80)
    {
        *pCodePoint = lead;
        ++*pI;
        return true;
    }
    // The high bits of the lead byte give the length, and minimum is the smallest code point that
    // needs that length. A stray continuation byte such as 0x80 matches no case and is refused.
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return false;
    if (*pI + length > text.size())
        return false;
    for (std::size_t k = 1; k < length; ++k)
    {
        const auto byte = static_cast<unsigned char>(text[*pI + k]);
        if ((byte & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0xC0 | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    *pCodePoint = codePoint;
    *pI += length;
    return true;
}

// The text of a line in Windows-1252 with its escapes resolved; false when it is not UTF-8.
bool convertText(std::string_view utf8, std::string* pText)
{
    std::string& text = *pText;
    // Every step turns one or more input bytes into one output byte, so the text never outgrows
    // this reservation.
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
    {
        // Both characters of an escape are passed at once, so an escaped backslash followed by "n"
        // gives a backslash and an "n", not a line break. A backslash at the very end, or before
        // another character, falls through as ordinary text.
        if (utf8[i] == '\\' && i + 1 < utf8.size())
        {
            const char escaped = utf8[i + 1];
            const char replacement = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == '\\' ? '\\' : 0;
            if (replacement)
            {
                text.push_back(replacement);
                i += 2;
                continue;
            }
        }
        std::uint32_t codePoint = 0;
        if (!nextCodePoint(utf8, &i, &codePoint))
            return false;
        std::uint8_t byte = 0;
        text.push_back(platform::window::windows1252Of(codePoint, &byte) ? static_cast<char>(byte) : '?');
    }
    return true;
}

bool parseId(std::string_view digits, std::uint32_t* pId)
{
    // Five digits at most, 99999, always fit the integer, so from_chars cannot overflow and its
    // result needs no check. Leading zeros pass within that limit: "00007" is 7.
    if (digits.empty() || digits.size() > 5)
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    std::uint32_t id = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (id > 65535)
        return false;
    *pId = id;
    return true;
}

// The name searched for: the last path component with the extension ".txt".
std::string textFileName(std::string_view fileName)
{
    // The folder goes first, so a dot in its name is not taken for the extension: "a.b/names"
    // gives "names.txt".
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".txt";
}

std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // An empty path tells open to skip this folder.
    return error ? std::filesystem::path() : self.parent_path();
}
} // namespace

std::unique_ptr<Library> Library::parse(std::string path, std::string_view contents)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Library> pLibrary(new Library);
    pLibrary->path_ = std::move(path);
    int lineNumber = 0;
    for (std::size_t start = 0; start < contents.size();)
    {
        std::size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        // For a last line without a line end this passes the size and ends the loop.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        std::uint32_t id = 0;
        std::string text;
        // The order matters: the text is stored only once the tab, the id and the conversion have
        // passed, and emplace leaves an existing entry alone. Only the first tab separates; later
        // ones belong to the text.
        if (tab == std::string_view::npos)
            pLibrary->problems_.push_back({lineNumber, "no tab after the id"});
        else if (!parseId(line.substr(0, tab), &id))
            pLibrary->problems_.push_back({lineNumber, "the id is not a number from 0 to 65535"});
        else if (!convertText(line.substr(tab + 1), &text))
            pLibrary->problems_.push_back({lineNumber, "the text is not UTF-8"});
        else if (!pLibrary->texts_.emplace(id, std::move(text)).second)
            pLibrary->problems_.push_back({lineNumber, "id " + std::to_string(id) + " is given again"});
    }
    return pLibrary;
}

std::unique_ptr<Library> Library::read(const std::string& path)
{
    std::error_code error;
    // Turns away folders as well as missing files; with the error argument a failed lookup gives
    // false and does not throw.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::ostringstream contents;
    contents << file.rdbuf();
    // Only the file's own state is tested. An empty file sets the fail bit on contents, yet still
    // gives a library with no texts.
    if (file.bad())
        return nullptr;
    return parse(path, contents.str());
}

const std::string* Library::text(std::uint32_t id) const
{
    const auto it = texts_.find(id);
    // The pointer leads into the map, so it is good only as long as the library lives.
    return it == texts_.end() ? nullptr : &it->second;
}

std::unique_ptr<Library> open(std::string_view fileName)
{
    const std::string name = textFileName(fileName);
    const std::filesystem::path folder = programFolder();
    if (!folder.empty())
        if (std::unique_ptr<Library> pLibrary = Library::read((folder / name).string()))
            return pLibrary;
    return Library::read(name);
}

std::size_t load(const Library* pLibrary, std::uint32_t id, char* pBuffer, std::size_t size)
{
    // Must come before size - 1 below, which would wrap for 0.
    if (size == 0)
        return 0;
    const std::string* pText = pLibrary ? pLibrary->text(id) : nullptr;
    // One place is kept for the terminator: 250 characters and a size of 200 copy 199. With no
    // text the count is 0 and only the terminator is written.
    const std::size_t count = pText ? std::min(pText->size(), size - 1) : 0;
    if (count)
        pText->copy(pBuffer, count);
    pBuffer[count] = '\0';
    return count;
}

} // namespace platform::strings
