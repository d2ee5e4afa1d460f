/*
 * Reads sound definition text into a table that owns its entries. readSoundDefinitions opens the
 * stream and looks for "entry <name>" lines, readEntryBlock gathers priority and choice and only
 * then creates the entry, and readSourceBlock adds one source to it, which loads or opens the
 * sound through the table's device. All three work on one tokeniser, so each must leave it where
 * its caller goes on reading. Names are lowered both when stored and when looked up.
 */
#include "sound/soundtable.hpp"

#include "sound/device.hpp"
#include "sound/sound.hpp"

#include "base/debugprint.hpp"
#include "system/metafile.hpp"
#include "system/metafileistream.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "utility/textutilities.hpp"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

SndSoundTable::SndSoundTable(SndDevice& device) : device_(device) {}

SndSoundTable::~SndSoundTable()
{
    // The map holds plain pointers, so the entries must be deleted here.
    for (auto& [name, pEntry] : entries_)
        delete pEntry;
}

SndSoundEntry& SndSoundTable::addEntry(std::string_view name, float priority, bool fixedPriority,
                                       SndSoundEntry::Selection selection)
{
    string key(name);
    utlToLower(key);
    auto it = entries_.find(key);
    // An entry is made only when the key is absent; for "Bang" after "bang" the given priority and
    // selection are dropped and the old entry comes back.
    if (it == entries_.end())
        it = entries_.emplace(key, new SndSoundEntry(*this, priority, fixedPriority, selection)).first;
    return *it->second;
}

SndSoundEntry* SndSoundTable::find(std::string_view name) const
{
    string key(name);
    utlToLower(key);
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

std::vector<string> SndSoundTable::names() const
{
    std::vector<string> result;
    result.reserve(entries_.size());
    for (const auto& [name, pEntry] : entries_)
        result.push_back(name);
    return result;
}

std::ostream& operator<<(std::ostream& out, const SndSoundTable& table)
{
    baseWriteDebugStart(out, "SndSoundTable", &table);
    out << " entries " << table.entries_.size() << std::endl;
    for (const auto& [name, pEntry] : table.entries_)
        out << name << std::endl << *pEntry;
    baseWriteDebugEnd(out, "SndSoundTable", &table);
    return out;
}

namespace
{
// Lines of a source block that it does not know are passed over without a message.
class SilentParser : public UtilityParser
{
public:
    using UtilityParser::UtilityParser;
    void invalidLine(UtlLineTokeniser&) override {}
};

void readSourceBlock(UtlLineTokeniser& tokeniser, SndSoundEntry& entry, bool positional, SndSpatialType spatialType)
{
    string file;
    std::int32_t quantity = 0;
    bool streaming = false;
    float first = 0;
    float second = 0;
    // Keywords must match exactly: "File" does not count as "file", and the block then lacks a
    // required value.
    SilentParser parser(tokeniser, /*caseSensitive*/ true);
    parser.addRequiredString("file", &file);
    parser.addRequiredInt("quantity", &quantity);
    parser.addRequiredBool("streaming", &streaming);
    parser.addRequiredFloat(positional ? "minDistance" : "volume", &first);
    parser.addRequiredFloat(positional ? "maxDistance" : "pan", &second);
    parser.parse();
    // A block that lacks one of the five values adds no source at all.
    if (!parser.allRequiredFound())
        return;
    // A "point" source is loaded whatever its streaming value says: with streaming true, !(true &&
    // false) gives load = true. For "fake_point" the same value gives load = false, and the file
    // is streamed.
    if (!positional)
        entry.addSource2d(SysPathName(file), quantity, first, second, !streaming);
    else
        entry.addSource3d(SysPathName(file), quantity, first, second, spatialType,
                          !(streaming && spatialType != POINT));
}

bool readPriority(const UtlLineTokeniser::Tokens& tokens, float* pPriority)
{
    double value = 0;
    // The target is written only after all checks, so a refused line such as "priority 1.5" leaves
    // an earlier value in place; 0 and 1 themselves are allowed.
    if (tokens.size() != 2 || !utlIsDecimal(tokens[1]) || !utlStringToDouble(tokens[1], &value) || value < 0 ||
        value > 1)
        return false;
    *pPriority = static_cast<float>(value);
    return true;
}

// The tokeniser stands on the line after "entry <name>"; leaves it on the first line after the entry.
void readEntryBlock(UtlLineTokeniser& tokeniser, SndSoundTable& table, const string& name)
{
    // The end is tested before tokens() is read, here and in the loop below.
    if (tokeniser.finished())
        return;
    if (tokeniser.tokens()[0] != "{")
    {
        tokeniser.parseNextLine();
        return;
    }
    float priority = 0;
    bool fixed = false;
    bool havePriority = false;
    SndSoundEntry::Selection selection = SndSoundEntry::RANDOM;
    bool haveChoice = false;
    SndSoundEntry* pEntry = nullptr;
    for (tokeniser.parseNextLine(); !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& keyword = tokens[0];
        if (keyword == "priority" || keyword == "fixed_priority")
        {
            // Priority and choice count only until the entry exists. Before that the last valid
            // line wins: "priority 0.5", then "fixed_priority 0.8", gives 0.8 fixed.
            if (!pEntry && readPriority(tokens, &priority))
            {
                havePriority = true;
                fixed = keyword == "fixed_priority";
            }
        }
        else if (keyword == "choice")
        {
            if (!pEntry && tokens.size() == 2 && (tokens[1] == "random" || tokens[1] == "sequential"))
            {
                selection = tokens[1] == "random" ? SndSoundEntry::RANDOM : SndSoundEntry::SEQUENTIAL;
                haveChoice = true;
            }
        }
        else if (keyword == "source" && pEntry && tokens.size() == 2)
        {
            const string& kind = tokens[1];
            if (kind == "stereo")
                readSourceBlock(tokeniser, *pEntry, false, POINT);
            else if (kind == "point")
                readSourceBlock(tokeniser, *pEntry, true, POINT);
            else if (kind == "fake_point")
                readSourceBlock(tokeniser, *pEntry, true, FAKE_POINT);
            else if (kind == "fake_ambient_point")
                readSourceBlock(tokeniser, *pEntry, true, FAKE_AMBIENT_POINT);
        }
        // Tested after each line, so priority and choice may come in either order, and the entry
        // exists before the next line can name a source.
        if (!pEntry && havePriority && haveChoice)
            pEntry = &table.addEntry(name, priority, fixed, selection);
    }
    // Moves off the closing brace; at the end of the text there is nothing to step to.
    if (!tokeniser.finished())
        tokeniser.parseNextLine();
}
} // namespace

bool readSoundDefinitions(const SysPathName& path, SndSoundTable& table)
{
    std::unique_ptr<std::istream> pStream;
    if (SysMetaFile::useMetaFile())
        pStream = std::make_unique<SysMetaFileIstream>(SysMetaFile(), path, SysMetaFileIstream::TEXT);
    else
    {
        auto pFile = std::make_unique<std::ifstream>();
        if (!SysPathResolver::instance().open(*pFile, path.pathname()))
        {
            const std::string file = sndShownPath(path);
            sndWarnOnce("definitions " + file, "The sound definition file '" + file + "' cannot be read; it defines no sounds");
            return true;
        }
        pStream = std::move(pFile);
    }
    // The tokeniser reads from *pStream, so the stream has to outlive it; being declared first, it
    // does.
    UtlLineTokeniser tokeniser(*pStream, path.pathname());
    while (!tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.size() != 2 || tokens[0] != "entry" || !utlIsIdentifier(tokens[1]))
        {
            tokeniser.parseNextLine();
            continue;
        }
        // Copied before the step, since tokens may refer to the line that parseNextLine replaces.
        string name = tokens[1];
        utlToLower(name);
        tokeniser.parseNextLine();
        // The first definition of a name wins: a later one is read at top level, which skips it.
        if (!table.find(name))
            readEntryBlock(tokeniser, table, name);
    }
    return true;
}
