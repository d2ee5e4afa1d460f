#pragma once
// The localised string library that stands in for the Windows resource-only library of string
// tables ("vl2strings.dll"): a text file of our own.
//
// Promises, in the words of the code that calls it:
// - open takes the last path component of the name it is given, with its extension replaced by
//   ".txt" ("data\vl2strings.dll" reads "vl2strings.txt"), from the program's folder, else from
//   the current folder (the game root). No file there gives no library (null), and no message.
// - The file holds UTF-8 lines, each a decimal id from 0 to 65535, one tab, and the text. In the
//   text "\n" stands for a line break, "\t" for a tab and "\\" for a backslash; any other
//   backslash stays as it is. Empty lines and lines starting with "#" are passed over; a carriage
//   return before the line end is dropped.
// - Texts are held in the game's 8-bit text, Windows-1252, converted when the file is read; a
//   character that code page lacks becomes "?". Nothing else is changed: "%" argument markers
//   stay as they are written.
// - A line with no tab, an id that is not a number from 0 to 65535, or text that is not UTF-8 is
//   skipped; so is a repeated id (the first stays). Each such line is kept in `problems`, with
//   its number, for the caller to report.
// - load behaves as LoadStringA: it copies at most size - 1 characters of the text and a
//   terminating zero into the buffer, and returns the number of characters copied; 0 for an
//   unknown id, an empty text, a null library or a buffer of size 0.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::strings
{

struct Problem
{
    int line = 0;
    std::string reason;
};

class Library
{
public:
    // Reads the file at the path itself (no search); null when it cannot be read.
    static std::unique_ptr<Library> read(const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<Problem>& problems() const { return problems_; }
    // Null for an unknown id.
    const std::string* text(std::uint32_t id) const;
    std::size_t size() const { return texts_.size(); }

    // The contents of a file, as read would take them.
    static std::unique_ptr<Library> parse(std::string path, std::string_view contents);

private:
    Library() = default;
    std::string path_;
    std::unordered_map<std::uint32_t, std::string> texts_;
    std::vector<Problem> problems_;
};

// The search described above.
std::unique_ptr<Library> open(std::string_view fileName);
std::size_t load(const Library* pLibrary, std::uint32_t id, char* pBuffer, std::size_t size);

} // namespace platform::strings
