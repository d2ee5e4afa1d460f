#pragma once
// Finds the real file behind a data path, whatever the case of its letters.
//
// The game's data name their files as Windows does: "\" and "/" both separate, and letters
// compare without regard to case ("Data\Strings.dat" is "data/strings.dat"). The Linux file
// system tells case apart, so every open, existence test and folder creation of the engine
// goes through this one resolver:
// - each component is taken as written when it exists so, else the folder's entry that equals
//   it without regard to case (the first in byte order when several do);
// - a component that matches nothing, and all after it, stay as written (a file to create);
// - a leading "\" or "/" starts at the root, anything else at the current folder;
// - "." components and empty ones (doubled separators) are dropped, ".." is kept;
// - folder listings are cached per folder and read again when the folder's modification time
//   changes (or, on a miss, when the listing is younger than the file system's clock step);
// - `createDirectories` reuses a folder of another case ("PData" and "pdata" are one folder).
// Thread-safe.

#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string_view>

class SysPathResolverImpl;

class SysPathResolver
{
public:
    static SysPathResolver& instance();

    // The real path of a data path (relative paths stay relative to the current folder).
    std::filesystem::path resolve(std::string_view pathText) const;

    // Opens the file behind a data path; true when it is open.
    bool open(std::ifstream& stream, std::string_view pathText,
              std::ios::openmode mode = std::ios::in | std::ios::binary) const;
    bool open(std::ofstream& stream, std::string_view pathText,
              std::ios::openmode mode = std::ios::out | std::ios::binary | std::ios::trunc) const;

    // Creates the folder and any missing parents; true when the folder exists afterwards.
    bool createDirectories(std::string_view pathText) const;

    // Drops every cached listing.
    void clearCache() const;

    SysPathResolver(const SysPathResolver&) = delete;
    SysPathResolver& operator=(const SysPathResolver&) = delete;

    friend std::ostream& operator<<(std::ostream& out, const SysPathResolver& resolver);

private:
    SysPathResolver();
    ~SysPathResolver();

    std::unique_ptr<SysPathResolverImpl> pImpl_;
};
