#pragma once
// VLGuiScenarioData: one playable scenario as the screens know it before a battle: its name, the
// files of its world (planet, environment, and a scenario file and an actions-and-conditions
// file for each difficulty: 0 apprentice, 1 initiate, 2 adept, 3 wizard), the pictures and texts
// of the scenario selection screens, and the texture set of its preview pictures.
//
// The game data base makes each one from a scenario block of "data/db.dat" (read in lower
// case), owns it and caches it:
//     scenario <name>
//     {
//     planet <path>                         environment <path>
//     scn_file <path>                       the path for each of the four difficulties
//     scn_file                              a block of the four difficulties, each optional
//     {                                     (a missing one gives an empty path)
//     apprentice <path>  ...  wizard <path>
//     }
//     conditions <path>, or a block         as scn_file
//     preview_textures_vram_share <percent> above 0, at most 100
//     button_preview_texture <name>         display_string <IDS_ name>   description_string <IDS_ name>
//     cd_tracks ...                         accepted, ignored
//     }
// Repeated lines append again. Any other keyword, a keyword without its value, a share out of
// range, a planet that does not exist (checked only when the files are read from disk) and the
// end of the file before the block's "}" put the scenario in error. A valid scenario takes the
// data base's next preview number and defines and loads the texture set "Scenario_Preview_<n>"
// of the planet's folder "Preview"; a named one is entered in the data base's name index, valid
// or not. A scenario without conditions gets four empty paths.
//
// Persistent under "VLGuiScenarioData", its body the implementation by pointer; reading one
// back defines and loads its preview set again once the item has been read whole.
// An index beyond the files of a difficulty is the caller's error.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class SysPathName;
class UtlLineTokeniser;
class VLGuiDataBaseImpl;
class VLGuiScenarioDataImpl;

class VLGuiScenarioData
{
public:
    VLGuiScenarioData();
    explicit VLGuiScenarioData(PerConstructor);
    ~VLGuiScenarioData();
    VLGuiScenarioData(const VLGuiScenarioData&) = delete;
    VLGuiScenarioData& operator=(const VLGuiScenarioData&) = delete;

    // Reads the block whose "scenario" line is current and leaves the tokeniser on its "}" line
    // (or finished). False when the scenario is in error, with the reason in *pError.
    bool read(UtlLineTokeniser& tokeniser, VLGuiDataBaseImpl& dataBase, string* pError);

    // Lower case: the key of the data base's name index.
    const string& name() const;
    const SysPathName& planetFile() const;
    const SysPathName& environmentFile() const;
    const SysPathName& scnFile(std::size_t difficulty) const;
    // An empty path when the scenario has none.
    const SysPathName& conditionsFile(std::size_t difficulty) const;
    // At least 4 each in a scenario read from a valid block.
    std::size_t scnFileCount() const;
    std::size_t conditionsFileCount() const;
    const string& previewGroupName() const;
    const string& buttonPreviewTexture() const;
    // The share of texture memory of the preview set, as a fraction.
    double previewTexturesVramShare() const;
    std::uint32_t displayStringId() const;
    std::uint32_t descriptionStringId() const;

    // Whether a scenario read back from a cache has its implementation.
    bool hasImplementation() const { return pImpl_ != nullptr; }

    static const char* perClassName() { return "VLGuiScenarioData"; }
    friend void perWrite(PerOstream& out, const VLGuiScenarioData& scenario);
    friend void perRead(PerIstream& in, VLGuiScenarioData& scenario);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiScenarioData& scenario);

private:
    VLGuiScenarioDataImpl* pImpl_;
};
