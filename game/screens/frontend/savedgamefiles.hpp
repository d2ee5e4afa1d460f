#pragma once
// VLGuiSavedGameFiles: the files of the saved-game store. They live in the folder "savedgames" of
// the user's data folder; a save is stored by the text "savedgames/savNNNNN.cpn" and found there.
//
// A stored path read from a file is used only in that one form ("/" or "\", letters of any case,
// NNNNN from 10001 to 99996): any other text names no file, so nothing else is opened, copied or
// deleted. Files are written whole or not at all: the bytes go to a temporary file in the folder,
// which is synced and renamed over the target.

#include "containers/string.hpp"

#include <filesystem>
#include <string>
#include <string_view>

class SysPathName;

class VLGuiSavedGameFiles
{
public:
    static constexpr unsigned firstSaveNumber = 10001;
    static constexpr unsigned lastSaveNumber = 99996;

    // "savedgames" in the user's data folder; empty when there is no data folder.
    static std::filesystem::path folder();
    // Makes the folder when missing; false when it cannot be had.
    static bool makeFolder();
    // A file of the folder, by its own name ("descrips.bin").
    static std::filesystem::path indexFile(std::string_view name);

    // The number of a stored path of the accepted form; 0 for any other text.
    static unsigned saveNumber(std::string_view storedPath);
    // "savedgames/savN.cpn".
    static string storedPath(unsigned number);
    // The file behind a stored path of the accepted form (found whatever the case of its letters);
    // empty for any other path.
    static std::filesystem::path fileOf(const SysPathName& path);
    static std::filesystem::path fileOfNumber(unsigned number);
    // A regular file (not a folder) is there.
    static bool isFile(const std::filesystem::path& file);

    // The bytes as the whole file, through a synced temporary file renamed over the target; on
    // failure no file is left and an earlier one stays as it was.
    static bool writeFile(const std::filesystem::path& target, std::string_view bytes, std::string* pError = nullptr);
    // Failures are ignored.
    static void removeFile(const std::filesystem::path& file);
};
