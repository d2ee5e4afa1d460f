/*
 * Gathers the sound names that the game's data files ask for and looks them up in sound definition
 * tables, whose own sound files are checked as they are read. forLines feeds the lines of a text
 * file to small visitors, which file the names in a Requests map with the places they came from;
 * checkRequests then holds that map against a list of tables. read() loads a table at its first
 * use and keeps it in tables_, so scenarios reuse those that run() has read. The device must be
 * open before the first read and outlive the tables.
 */
#include "soundcheck.hpp"

#include "music/track.hpp"
#include "music/tracklist.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "sound/sound.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundentry.hpp"
#include "sound/soundtable.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Item properties whose first value names a GUI sound (lower case, as items look them up).
const char* const soundProperties[] = {
    "gain_focus_sound", "button_press_sound", "cursor_enter_sound", "gainfocussound", "key_stroke_sound",
    "enter_text_sound", "selection_sound",    "tooltip_sound",      "begin_drag_sound", "end_drag_sound",
    "non_dragged_move_sound", "pickup_sound", "drop_sound",         "discard_sound",  "reject_drop_sound",
    "transfersound",    "cannot_use_sound"};
// What the game's controls play by a name of their own: a right click where no move can go.
const char* const codeSounds[] = {"warning"};
// These are compared with the file's keywords exactly as written, without lowering the case.
const char* const voiceMessages[] = {"selection_v_mail_id", "task_v_mail_id", "attack_v_mail_id"};
const char* const guiTrackLists[] = {"sounds/music/tracklists/menu.tracklist",
                                     "sounds/music/tracklists/victory.tracklist",
                                     "sounds/music/tracklists/defeat.tracklist"};

std::string lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string located(const fs::path& file, int line)
{
    // Gives places such as "data/dialog.dat:12", with forward slashes on every platform.
    return file.generic_string() + ":" + std::to_string(line);
}

// Calls the visitor with the tokens (as written) and the place of every line of the file.
void forLines(const fs::path& file, const std::function<void(const UtlLineTokeniser::Tokens&, const std::string&)>& visit)
{
    std::ifstream in(file);
    // A file that cannot be opened simply has no lines; a caller that wants it reported has to
    // test for it itself.
    if (!in)
        return;
    UtlLineTokeniser tokeniser(in, SysPathName(file.generic_string()));
    // The tokeniser already holds the first line once it is constructed, so each line is visited
    // before the next is parsed.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        visit(tokeniser.tokens(), located(file, tokeniser.lineNumber()));
}

// The paths of a scenario file's block "<keyword> { path ... }".
std::vector<std::string> blockPaths(const fs::path& scenario, const char* keyword)
{
    std::vector<std::string> paths;
    // The keyword, each brace and each path must stand alone on a line. The lines
    // "sound_catalogues", "{", "a.dat", "}" take the state through 1, 2, 2 and 0 and give a.dat.
    // Anything but "{" after the keyword drops back to 0, and a later block of the same keyword
    // adds to the same list.
    int state = 0; // 0 outside, 1 after the keyword, 2 inside
    forLines(scenario, [&](const UtlLineTokeniser::Tokens& tokens, const std::string&) {
        if (state == 0 && tokens.size() == 1 && tokens[0] == keyword)
            state = 1;
        else if (state == 1)
            state = tokens.size() == 1 && tokens[0] == "{" ? 2 : 0;
        else if (state == 2 && tokens.size() == 1 && tokens[0] == "}")
            state = 0;
        else if (state == 2 && tokens.size() == 1)
            paths.emplace_back(tokens[0].c_str());
    });
    return paths;
}

std::vector<fs::path> filesUnder(const fs::path& folder, const char* extension)
{
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that does not exist gives an empty list, not an error.
    if (!fs::is_directory(folder, error))
        return files;
    // The extension to match is given in lower case with its dot, so a file ending in ".SCN" is
    // found by ".scn".
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && lower(entry.path().extension().string()) == extension)
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

class SoundCheck
{
public:
    explicit SoundCheck(std::ostream& out) : out_(out) {}
    bool run();

private:
    using Requests = std::map<std::string, std::vector<std::string>>; // name: where asked

    void missing(const std::string& where, const char* what, const std::string& name)
    {
        out_ << "  " << where << ": " << what << " " << name << " missing\n";
        ++missing_;
    }
    SndSoundTable& read(const std::string& path);
    void checkFiles(const std::string& path, const SndSoundTable& table);
    void checkTrackList(const std::string& where, const std::string& path);
    void ask(Requests& requests, const std::string& name, const std::string& where)
    {
        // Names are gathered in lower case, so "Click" and "click" become one request with two
        // places.
        requests[lower(name)].push_back(where);
    }
    void collectGlobalRequests(Requests& requests);
    void checkScenarioFolder(const fs::path& folder);
    void checkRequests(const Requests& requests, const std::vector<const SndSoundTable*>& tables, const char* set);

    std::ostream& out_;
    std::unique_ptr<SndDevice> pDevice_;
    // Keyed by the path in lower case. The tables sit behind pointers and are kept until the end
    // of run(), so references from read() stay valid while more are added.
    std::map<std::string, std::unique_ptr<SndSoundTable>> tables_;
    std::set<std::string> asked_;
    std::uint32_t missing_ = 0;
    std::uint32_t nRequests_ = 0;
    std::uint32_t nDefinitions_ = 0;
};

SndSoundTable& SoundCheck::read(const std::string& path)
{
    // operator[] adds an empty pointer for a path not seen before, which is how a first read is
    // told from a later one.
    std::unique_ptr<SndSoundTable>& pTable = tables_[lower(path)];
    if (!pTable)
    {
        pTable = std::make_unique<SndSoundTable>(*pDevice_);
        // A missing file is reported once, and its table still goes into the map, so later reads
        // of the path return that table without a second report.
        if (!fs::is_regular_file(sndDataFile(SysPathName(path))))
            missing("sound definitions", "file", path);
        readSoundDefinitions(SysPathName(path), *pTable);
        nDefinitions_ += static_cast<std::uint32_t>(pTable->size());
        checkFiles(path, *pTable);
    }
    return *pTable;
}

void SoundCheck::checkFiles(const std::string& path, const SndSoundTable& table)
{
    for (const string& name : table.names())
    {
        const SndSoundEntry& entry = *table.find(name.view());
        // An entry without sources gets its own line, as the loop below would pass over it in
        // silence.
        if (entry.sources().empty())
            missing(path + " entry " + name.c_str(), "source of", name.c_str());
        // A source fails when its format is not recognised or its duration is zero or less; each
        // failing source of an entry gets a line.
        for (const SndSampleSource* pSource : entry.sources())
            if (pSource->data().format() == UNKNOWN || pSource->data().duration() <= 0)
                missing(path + " entry " + name.c_str(), "sound file", sndShownPath(pSource->data().path()));
    }
}

void SoundCheck::checkTrackList(const std::string& where, const std::string& path)
{
    const SysPathName trackListPath(path);
    if (!fs::is_regular_file(sndDataFile(trackListPath)))
    {
        missing(where, "track list", path);
        return;
    }
    const std::unique_ptr<MusicTrackList> pList(readTrackList(trackListPath));
    // A list that could not be read and one without tracks are reported alike. Testing the pointer
    // first keeps tracks() from being called on null.
    if (!pList || pList->tracks().empty())
    {
        missing(where, "track of", path);
        return;
    }
    // The format is detected first, so a file of unknown format is reported without being
    // measured.
    for (const MusicTrack* pTrack : pList->tracks())
        if (sndDetectFormat(pTrack->audioFile()) == UNKNOWN || pDevice_->measureDuration(pTrack->audioFile()) <= 0)
            missing(path, "music file", sndShownPath(pTrack->audioFile()));
}

void SoundCheck::collectGlobalRequests(Requests& requests)
{
    for (const char* file : {"Data/Preload_Dialog.dat", "Data/Dialog.dat", "data/dialog_portmanteau.dat"})
    {
        const fs::path path = sndDataFile(SysPathName(file));
        // When sndDataFile gives no path, the name is tried as it stands.
        forLines(path.empty() ? fs::path(file) : path, [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
            // The property name is matched in any case and only its first value is taken:
            // "Button_Press_Sound Click" asks for "click".
            if (tokens.size() >= 2 &&
                std::ranges::find(soundProperties, lower(tokens[0].c_str())) != std::end(soundProperties))
                ask(requests, tokens[1].c_str(), where);
        });
    }
    for (const char* name : codeSounds)
        ask(requests, name, "the battle's ground");
    const fs::path parameters = sndDataFile(SysPathName("data/parmdata.dat"));
    forLines(parameters, [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
        // Only lines of exactly two tokens count, a keyword and its sound name.
        if (tokens.size() == 2 && std::ranges::find(voiceMessages, tokens[0]) != std::end(voiceMessages))
            ask(requests, tokens[1].c_str(), where);
    });
    // A model's animation plays "sound { id <name> }".
    for (const fs::path& model : filesUnder("models", ".edf"))
    {
        // The lines "sound", "{", "id growl", "}" ask for "growl": the brace leaves the flag set,
        // and the id clears it. An id outside such a block is ignored, and so is a second one
        // inside it.
        bool inSound = false;
        forLines(model, [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
            if (tokens.size() == 1 && lower(tokens[0].c_str()) == "sound")
                inSound = true;
            else if (inSound && tokens.size() == 2 && lower(tokens[0].c_str()) == "id")
            {
                ask(requests, tokens[1].c_str(), where);
                inSound = false;
            }
            else if (inSound && tokens[0] == "}")
                inSound = false;
        });
    }
}

void SoundCheck::checkRequests(const Requests& requests, const std::vector<const SndSoundTable*>& tables,
                               const char* set)
{
    for (const auto& [name, places] : requests)
    {
        // A set, since the same name comes from several scenarios and from both effect sets; it is
        // listed once in the summary.
        asked_.insert(name);
        nRequests_ += static_cast<std::uint32_t>(places.size());
        // One table that defines the name is enough, whichever it is.
        const bool defined = std::ranges::any_of(tables, [&](const SndSoundTable* pTable) {
            return pTable->find(name) != nullptr;
        });
        // An undefined name gets a line for each place that asks for it, so every spot to correct
        // is shown.
        if (!defined)
            for (const std::string& where : places)
                missing(where, set, name);
    }
}

// A scenario folder's conversations and level sound sources ask for sounds of the GUI, the effects
// and the catalogues that its scenarios name; its scripts' track lists play on its channels.
void SoundCheck::checkScenarioFolder(const fs::path& folder)
{
    // run() has already read both tables, so these calls return the kept ones and report nothing
    // again.
    std::vector<const SndSoundTable*> tables{&read("sounds/gui/gui.dat"),
                                             &read("sounds/high_quality_sfx/snddef_22k.dat")};
    Requests requests;
    for (const fs::path& scenario : filesUnder(folder, ".scn"))
    {
        // Catalogues of all the folder's scenarios go into one list, so a name asked for in the
        // folder may be defined by any of them.
        for (const std::string& catalogue : blockPaths(scenario, "sound_catalogues"))
            tables.push_back(&read(catalogue));
        for (const std::string& sources : blockPaths(scenario, "volumetric_files"))
            forLines(sndDataFile(SysPathName(sources)), [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
                // Only "sound_id" lines of exactly two tokens are taken, with the keyword in lower
                // case.
                if (tokens.size() == 2 && tokens[0] == "sound_id")
                    ask(requests, tokens[1].c_str(), where);
            });
    }
    for (const fs::path& conversation : filesUnder(folder, ".cnv"))
        forLines(conversation, [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
            // The sound is the third token: "say hero greet_01" asks for "greet_01".
            if (tokens.size() >= 3 && lower(tokens[0].c_str()) == "say")
                ask(requests, tokens[2].c_str(), where);
        });
    for (const fs::path& script : filesUnder(folder, ".act"))
        forLines(script, [&](const UtlLineTokeniser::Tokens& tokens, const std::string& where) {
            // The bound i + 1 keeps the token after "track_list" in range; the keyword may stand
            // anywhere in the line and more than once.
            for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
                if (lower(tokens[i].c_str()) == "track_list")
                    checkTrackList(where, tokens[i + 1].c_str());
        });
    // Held back until all files are read, because a catalogue from a later scenario can define a
    // name asked for earlier.
    checkRequests(requests, tables, "sound");
}

bool SoundCheck::run()
{
    // No sound is heard: the null output loads and measures the files as the game's output does.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The setenv above does not overwrite a driver already set in the environment. pDevice_ takes
    // ownership of the device, and read() dereferences it, so nothing is read before the test
    // below.
    pDevice_.reset(openSoundDevice(nullptr, 2));
    if (!pDevice_)
    {
        out_ << "sounds: no sound output could be opened\n";
        return false;
    }
    const SndSoundTable& gui = read("sounds/gui/gui.dat");
    const SndSoundTable& high = read("sounds/high_quality_sfx/snddef_22k.dat");
    const SndSoundTable& low = read("sounds/low_quality_sfx/snddef_11k.dat");
    // The game reads the GUI's sounds and one of the two effect sets: each set must do.
    Requests requests;
    collectGlobalRequests(requests);
    checkRequests(requests, {&gui, &high}, "sound (high quality)");
    checkRequests(requests, {&gui, &low}, "sound (low quality)");
    // The two effect sets are compared both ways, so an entry that only one of them has is
    // reported even if nothing asks for it.
    for (const string& name : high.names())
        if (!low.find(name.view()))
            missing("sounds/low_quality_sfx/snddef_11k.dat", "entry", name.c_str());
    for (const string& name : low.names())
        if (!high.find(name.view()))
            missing("sounds/high_quality_sfx/snddef_22k.dat", "entry", name.c_str());
    for (const char* trackList : guiTrackLists)
        checkTrackList("the GUI's music", trackList);
    std::error_code error;
    // Without a scenarios folder this part is skipped and nothing is reported. Only its direct
    // subfolders are taken, each checked on its own with the files at any depth below it.
    if (fs::is_directory("data/scenarios", error))
        for (const fs::directory_entry& folder : fs::directory_iterator("data/scenarios", error))
            if (folder.is_directory())
                checkScenarioFolder(folder.path());

    // Written before tables_ is cleared, since the number of definition files is its size.
    out_ << "sounds: " << tables_.size() << " definition files, " << nDefinitions_ << " definitions, "
         << asked_.size() << " names asked for in " << nRequests_ << " places, " << missing_ << " missing\n";
    out_ << "  asked for:";
    for (const std::string& name : asked_)
        out_ << " " << name;
    out_ << "\n";
    // The tables were made with a reference to the device, so they go first.
    tables_.clear();
    pDevice_.reset();
    return missing_ == 0;
}
} // namespace

bool checkSoundData(std::ostream& out)
{
    return SoundCheck(out).run();
}
