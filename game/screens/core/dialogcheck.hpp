#pragma once
// The dialogs that the game's screens build, and the start-up's check that the dialog files define
// each of them with items. A screen built from a dialog that is missing or empty shows nothing and
// takes no input, so a damaged file ends the game before its films rather than at that screen, with
// a message once on stderr and in the user errors log that names the dialog and the file.
//
// The loading screen's dialog comes from "Data/Preload_Dialog.dat", read before the global
// preload; every other screen's from "Data/Dialog.dat" (and the files it includes), read by it. A
// file that the game did not find is not looked at: reading it added nothing and said nothing.

#include <span>
#include <string_view>

class VLGuiDialogDataRepository;

// "Preload_Screen".
std::span<const std::string_view> vlGuiPreloadDialogNames();
// The dialogs of every other screen, the test dialogs of the demo's files aside.
std::span<const std::string_view> vlGuiScreenDialogNames();

// Whether the repository holds each named dialog with at least one item. When one lacks, the first
// of them is reported, naming it, the file and how many more lack; false then.
bool vlGuiCheckDialogs(const VLGuiDialogDataRepository& dialogs, std::span<const std::string_view> names,
                       std::string_view file);
// Whether the dialog file was read: it is read from the packed archive when that is in use, else
// only when it exists on disk.
bool vlGuiDialogFileRead(std::string_view file);
