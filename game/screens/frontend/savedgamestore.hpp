#pragma once
// VLGuiSavedGameStore: the saved games of the single-player game: the player's named saves, one
// quick save and the retry saves that let a battle be fought again from its start. Each save is a
// whole campaign in one file of the folder "savedgames" (VLGuiSavedGameFiles); three index files
// beside them list the saves ("descrips.bin"), the retry saves ("retrys.bin") and the quick save
// ("kwikdesc.bin"). An index that is missing or damaged is rebuilt by reading the saves' headers.
//
// Save file: the battle flag (1 raw byte: the campaign holds a battle that has not ended; one that
// has ended leaves its results in the campaign first), the save's own, retry and spare
// descriptors, then the campaign through a pointer. Saves and retry index: a raw 4-byte count,
// then that many descriptors, latest first. Quick-save index: one descriptor.
//
// Every save file owns its own copy of the retry save of the campaign it holds; a loaded campaign
// gets its own copy too, and destroying a campaign deletes the retry save it owns. A copy's own
// descriptor names the copy, so that a rebuild lists every copy.
//
// Time points are the lists' keys: a new one that a list (or the quick save) already holds is moved
// on by 100 ns until none does. A save is written whole or not at all: a failed write leaves the
// old file, its retry copy, the lists and the campaign's descriptors as they were. A file that
// cannot be read gives no campaign, never half of one. Main thread only.

#include "game/screens/frontend/campaigndescriptor.hpp"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

class VLGuiCampaign;

class VLGuiSavedGameStore
{
public:
    // Latest first, one descriptor per time point.
    using Descriptors = std::map<VLGuiTimePoint, std::unique_ptr<VLGuiCampaignDescriptor>, std::greater<>>;

    // The process's store, built on first use.
    static VLGuiSavedGameStore& instance();

    // Reads the quick save and the indexes of the folder (making it when missing), rebuilding the
    // indexes that are missing or damaged. Another store than the instance is for tools and tests.
    VLGuiSavedGameStore();
    // Writes nothing.
    ~VLGuiSavedGameStore();

    VLGuiSavedGameStore(const VLGuiSavedGameStore&) = delete;
    VLGuiSavedGameStore& operator=(const VLGuiSavedGameStore&) = delete;

    const Descriptors& savedGames() const;
    const Descriptors& retrySaves() const;

    // A save of the campaign under a new file and the name.
    bool newSave(VLGuiCampaign& campaign, const string& name);
    // The campaign over the listed save of that time point, which then moves to the top.
    bool overwriteSave(VLGuiCampaign& campaign, const VLGuiTimePoint& timePoint);
    // The listed save and the retry copy it owns.
    bool deleteSave(const VLGuiTimePoint& timePoint);

    bool quickSave(VLGuiCampaign& campaign);
    bool hasQuickSave() const;
    // Null when there is none.
    const VLGuiCampaignDescriptor* quickSaveDescriptor() const;
    std::unique_ptr<VLGuiCampaign> loadQuickSave();

    // The quick save when it has that time point, else the listed save of it; null when neither
    // has it or the file cannot be read.
    std::unique_ptr<VLGuiCampaign> loadSavedGame(const VLGuiTimePoint& timePoint);
    std::unique_ptr<VLGuiCampaign> loadRetryGame(const VLGuiTimePoint& timePoint);

    // Replaces the campaign's retry save by a save of its present state.
    bool saveRetryPoint(VLGuiCampaign& campaign);
    // The listed retry save of that time point, when its file exists.
    bool deleteRetry(const VLGuiTimePoint& timePoint);

    // The campaign into the descriptor's file; the descriptor gets the save's time point and
    // becomes the campaign's save descriptor.
    bool writeSave(VLGuiCampaign& campaign, VLGuiCampaignDescriptor& descriptor);
    // The campaign of the descriptor's file; null when it cannot be read.
    std::unique_ptr<VLGuiCampaign> loadSave(const VLGuiCampaignDescriptor& descriptor);

    // The save that the loads by time point would read: the quick save for an unset time point
    // or its own, else the listed save, or with retry the listed retry save; null when none is.
    const VLGuiCampaignDescriptor* saveToLoad(const VLGuiTimePoint& timePoint, bool retry) const;
    // Whether the descriptor's file begins with a whole header, and its battle flag.
    bool readsHeader(const VLGuiCampaignDescriptor& descriptor, bool* pBattleInProgress) const;

    // The campaign's bytes as its save would hold them, under its own descriptors, in memory, and
    // the campaign read back from them with those descriptors: what a load keeps of the running
    // campaign while a saved battle takes its battle's place. Neither touches a file or a list.
    bool keep(VLGuiCampaign& campaign, std::string* pBytes) const;
    std::unique_ptr<VLGuiCampaign> readKept(const std::string& bytes) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSavedGameStore& store);

private:
    struct Header;

    bool readSaveHeader(const std::filesystem::path& file, Header* pHeader, bool whole) const;
    // The save file's bytes: the header, then the campaign.
    static bool saveBytes(VLGuiCampaign& campaign, const Header& header, std::string* pBytes, std::string* pError);
    // The header and the campaign from the source; null, with a warning naming the file, when
    // either cannot be read.
    static std::unique_ptr<VLGuiCampaign> readCampaign(std::istream& source, const std::filesystem::path& file,
                                                       Header* pHeader);
    bool readDescriptorFile(const std::filesystem::path& file, Descriptors* pList) const;
    void rebuildLists(bool saves, bool retries);
    void writeSaveList();
    void writeRetryList();
    void writeQuickSaveDescriptor();
    void writeList(const char* fileName, const Descriptors& list);
    void deleteSaveFile(const VLGuiCampaignDescriptor& descriptor);

    // The time point now, moved on until no list or the quick save holds it.
    VLGuiTimePoint freshTimePoint() const;
    bool holdsTimePoint(const VLGuiTimePoint& timePoint) const;
    // Whether a save number is held by a descriptor of the store or of the campaign.
    VLGuiCampaignDescriptor::NumberTaken numbersTaken(const VLGuiCampaign* pCampaign) const;
    // A copy of the retry file under a new number (not reserved); on failure the copy's path names
    // no file.
    bool copyRetry(const VLGuiCampaignDescriptor& source, const VLGuiCampaign& campaign, unsigned reserved,
                   VLGuiCampaignDescriptor* pCopy);
    // The retry save's bytes under the copy's own descriptor, so that each copy names itself.
    bool writeRetryCopy(const std::filesystem::path& source, const VLGuiCampaignDescriptor& copy) const;

    Descriptors saves_;
    Descriptors retries_;
    std::unique_ptr<VLGuiCampaignDescriptor> pQuickSave_;
};
