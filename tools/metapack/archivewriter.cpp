/*
 * Turns a folder into an archive in three stages that share one list of entries: the walk gathers
 * and sorts the files, the builder lays them out in memory, and the writer checks the total size,
 * calls the builder and moves the result into place. Directory and data follow the order of the
 * list. One chain value runs through the whole directory, while each entry's data start afresh
 * from the value in its directory record.
 */
#include "tools/metapack/archivewriter.hpp"

#include "system/metafilechain.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr char kHeader[4] = {'V', 'L', '2', 'M'};
constexpr const char* kLeadingText = "Velmora 2 data archive";
constexpr std::uint8_t kDirectoryChainStart = 0x5a;

// Folds A to Z alone, whatever the locale; other bytes, UTF-8 sequences included, stay as they
// are.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Low byte first on any machine: 0x01020304 is appended as 04 03 02 01.
void putWord(std::string* pOut, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        pOut->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Appends bytes through the byte chain, carrying the chain value.
void putChained(std::string* pOut, int mode, std::uint8_t* pChain, std::string bytes)
{
    *pChain = sysMetaFileEncode(mode, *pChain, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    pOut->append(bytes);
}

std::string word(std::uint32_t value)
{
    std::string text;
    putWord(&text, value);
    return text;
}

// Each entry starts its chain from a value of its own, so that entries do not share a pattern.
std::uint8_t entryChainStart(std::size_t index)
{
    // The cast keeps the value modulo 256: entry 0 starts at 11, entry 7 at 270 - 256 = 14.
    return static_cast<std::uint8_t>(index * 37 + 11);
}
} // namespace

bool metaPackCollect(const fs::path& folder, const fs::path& skip, std::vector<MetaPackEntry>* pEntries,
                     std::string* pError)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        *pError = "not a folder: " + folder.string();
        return false;
    }
    // weakly_canonical also takes a path that does not exist yet, as the archive before its first
    // packing.
    const fs::path skipped = fs::weakly_canonical(skip, error);
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        const fs::path& path = it->path();
        if (path.filename().string().starts_with("."))
        {
            // Without this the walk would still enter a hidden folder and take in files such as
            // .cache/a.txt, whose own names have no dot in front.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || fs::weakly_canonical(path, error) == skipped)
            continue;
        std::string name = fs::relative(path, folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            *pError = "cannot read " + path.string();
            return false;
        }
        MetaPackEntry entry{name, std::string(std::istreambuf_iterator<char>(in), {})};
        if (entry.bytes.size() > 0xffffffffu)
        {
            *pError = "too large for an archive entry: " + path.string();
            return false;
        }
        pEntries->push_back(std::move(entry));
    }
    if (error)
    {
        *pError = "cannot walk " + folder.string() + ": " + error.message();
        return false;
    }
    // The exact name decides between names that differ only in case, so the order does not depend
    // on that of the walk: A.TXT comes before a.txt.
    std::sort(pEntries->begin(), pEntries->end(), [](const MetaPackEntry& a, const MetaPackEntry& b) {
        const std::string la = lowerCase(a.name);
        const std::string lb = lowerCase(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return true;
}

std::string metaPackBytes(const std::vector<MetaPackEntry>& entries, int mode)
{
    std::string out(kHeader, 4);
    const std::string leading = kLeadingText;
    putWord(&out, static_cast<std::uint32_t>(leading.size()));
    out += leading;
    putWord(&out, static_cast<std::uint32_t>(entries.size()));
    out.push_back(static_cast<char>(kDirectoryChainStart));

    std::uint8_t chain = kDirectoryChainStart;
    // Counts from the first data byte: entries of 5, 3 and 4 bytes start at 0, 5 and 8.
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        putChained(&out, mode, &chain, word(static_cast<std::uint32_t>(entries[i].name.size())));
        putChained(&out, mode, &chain, entries[i].name);
        putChained(&out, mode, &chain, word(static_cast<std::uint32_t>(start)));
        putChained(&out, mode, &chain, word(static_cast<std::uint32_t>(entries[i].bytes.size())));
        putChained(&out, mode, &chain, std::string(1, static_cast<char>(entryChainStart(i))));
        start += entries[i].bytes.size();
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // Must be the value recorded for this index in the directory, or a reader cannot decode
        // the entry.
        std::uint8_t entryChain = entryChainStart(i);
        putChained(&out, mode, &entryChain, entries[i].bytes);
    }
    return out;
}

bool metaPackWrite(const fs::path& archive, const std::vector<MetaPackEntry>& entries, int mode, std::string* pError)
{
    // 64 bits wide, so that the sum does not wrap at 4 GiB; once it fits 32 bits, so does every
    // offset.
    std::uint64_t total = 0;
    for (const MetaPackEntry& entry : entries)
        total += entry.bytes.size();
    if (total > 0xffffffffu)
    {
        *pError = "the data do not fit an archive (4 GiB at most)";
        return false;
    }
    const std::string bytes = metaPackBytes(entries, mode);
    // Hidden, so that a packing of the archive's own folder never takes it in.
    const fs::path temporary = archive.parent_path() / ("." + archive.filename().string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
        {
            *pError = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code error;
    // The temporary file lies in the archive's own folder, and an older archive stays in place
    // until this step replaces it.
    fs::rename(temporary, archive, error);
    if (error)
    {
        *pError = "cannot rename " + temporary.string() + " to " + archive.string() + ": " + error.message();
        // Reuses error, so the message has to be built first.
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
