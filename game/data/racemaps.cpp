/*
 * Turns each line of the race map file into a row of eight textures, one per race.
 * vlPhysRaceTextureNames derives the eight names from one, vlPhysReadRaceMaps has the texture
 * manager create them, and the two accessors keep the table and its first column for the whole
 * run. Asking for the keys first also loads the table.
 */
#include "game/data/racemaps.hpp"

#include "base/progressreporter.hpp"
#include "render/texmanager.hpp"
#include "system/datafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <istream>
#include <memory>

namespace
{
// Each ending with the number of characters it takes from the end: itself and the race digit.
constexpr struct
{
    // The first match wins, so "_b.bmp" must stand before ".bmp", which would match the same
    // names. "_b.bmp" has six characters and removes seven, the digit included.
    std::string_view ending;
    std::size_t removed;
} endings[] = {{"_b.bmp", 7},   {"_bt.bmp", 8}, {"_bc.bmp", 8}, {".bmp", 5}, {"_ba1.tga", 9},
               {"_ba.tga", 8},  {"_a1.tga", 8}, {"_a.tga", 7},  {".tga", 5}};
} // namespace

std::array<string, 8> vlPhysRaceTextureNames(std::string_view name)
{
    std::string_view prefix;
    std::string_view ending;
    for (const auto& candidate : endings)
    {
        // The race digit must be there too.
        if (name.size() >= candidate.removed && name.ends_with(candidate.ending))
        {
            // For "goblin1_b.bmp", 13 characters less 7 leaves "goblin". The size test above keeps
            // this subtraction from wrapping round. The removed digit is not checked: whatever
            // character stands there is replaced.
            prefix = name.substr(0, name.size() - candidate.removed);
            ending = candidate.ending;
            break;
        }
    }
    std::array<string, 8> names;
    for (int race = 0; race < 8; ++race)
    {
        std::string text(prefix);
        text += static_cast<char>('1' + race);
        text += ending;
        names[race] = string(text.c_str());
    }
    return names;
}

std::vector<VLPhysRaceMapRow> vlPhysReadRaceMaps(const SysPathName& path)
{
    // The current progress reporter is detached while the file and its textures are read, and put
    // back at the end if there was one.
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    clearCurrentProgressReporter();
    std::vector<VLPhysRaceMapRow> rows;
    {
        const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
        UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        RenTexManager& textures = RenTexManager::instance();
        for (; !tokeniser.finished(); tokeniser.parseNextLine())
        {
            // Only the first word of a line is used.
            const std::array<string, 8> names = vlPhysRaceTextureNames(tokeniser.tokens()[0]);
            // The reference holds only until the next emplace_back, which may move the rows.
            VLPhysRaceMapRow& row = rows.emplace_back();
            for (std::size_t race = 0; race < names.size(); ++race)
                row[race] = textures.createTexture(names[race]);
        }
    }
    if (pReporter)
        setCurrentProgressReporter(pReporter);
    return rows;
}

const std::vector<VLPhysRaceMapRow>& vlPhysRaceMapTable()
{
    static const std::vector<VLPhysRaceMapRow> table = vlPhysReadRaceMaps(SysPathName("data/racemaps.dat"));
    return table;
}

const std::vector<RenTexture>& vlPhysRaceMapKeys()
{
    static const std::vector<RenTexture> keys = [] {
        std::vector<RenTexture> result;
        // Goes through the table in order, so that key i belongs to row i.
        for (const VLPhysRaceMapRow& row : vlPhysRaceMapTable())
            result.push_back(row[0]);
        return result;
    }();
    return keys;
}
