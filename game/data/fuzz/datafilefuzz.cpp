/*
 * Turns each input into a file on disk and supplies a stream that discards output. The first
 * accepted input creates the folder and makes it the working folder; later inputs overwrite the
 * same file in it, so one input's file is gone once the next is written.
 */
#include "game/data/fuzz/datafilefuzz.hpp"

#include "system/metafile.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unistd.h>

namespace
{
// A private folder made on first use and removed at exit.
class FuzzDataRoot
{
public:
    FuzzDataRoot()
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "vl2-gamedata-fuzz-XXXXXX").string();
        if (const char* pMade = mkdtemp(pattern.data()))
            folder_ = pMade;
        else
            folder_ = std::filesystem::temp_directory_path();
        std::filesystem::current_path(folder_);
        SysMetaFile::setUseMetaFile(false);
    }
    ~FuzzDataRoot()
    {
        std::error_code ignored;
        // The fallback is the shared temporary folder itself, which must not be deleted with
        // everything in it.
        if (folder_ != std::filesystem::temp_directory_path())
            std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

const std::filesystem::path& dataRoot()
{
    static const FuzzDataRoot root;
    return root.folder();
}

bool namesAnInclude(std::string_view text)
{
    constexpr std::string_view word = "#include";
    // Only the input's characters are lowered, since the word is already in lower case; "#Include"
    // matches too.
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return found != text.end();
}

class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};
} // namespace

std::optional<SysPathName> gdFuzzDataFile(const std::uint8_t* pData, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), size);
    if (namesAnInclude(text))
        return std::nullopt;
    const std::filesystem::path path = dataRoot() / "input.dat";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    return SysPathName(path.string());
}

std::ostream& gdFuzzNullStream()
{
    static NullBuffer buffer;
    static std::ostream out(&buffer);
    // Drops any error state left by an earlier input, which would make later prints do nothing.
    out.clear();
    return out;
}
