/*
 * Keeps the names of the dialogs that the screens need and tests a dialog repository against such
 * a list. The caller picks the list and passes the file name, which serves only for the message.
 * The check goes through the whole list before it reports, so one message carries both the first
 * lacking name and the number of others. Its result is returned, and what follows from a failure
 * is left to the caller.
 */
#include "game/screens/core/dialogcheck.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <array>
#include <cstddef>
#include <iostream>
#include <sstream>

namespace
{
// Kept apart from the other screens' names because this dialog comes from another file and is
// checked on its own.
constexpr std::array<std::string_view, 1> preloadDialogs{"Preload_Screen"};

// In the order of the demo's file, so that the first one a cut file lacks is the one it cuts.
constexpr std::array<std::string_view, 47> screenDialogs{
    "Big_Message_Popup",
    "Big_Message_Popup_Yes_Or_No",
    "Big_Message_Only_Popup",
    "Ingame_Gui_Overlay",
    "Main_Menu",
    "Quick_Battle_Menu",
    "Zare_Brenwick_Ident_Screen",
    "Zare_Orvane_Screen",
    "Zare_Screen",
    "Zare_Team_Photo",
    "Quick_Battle_Options_Menu",
    "Change_Map_Menu",
    "Quick_Battle_Multiplayer_Connection_Type_Menu",
    "Quick_Battle_Multiplayer_Game_Selection_Menu",
    "Quick_Battle_Multiplayer_Game_Selection_Create_Game_Popup",
    "Quick_Battle_Multiplayer_TCPIP_Parameters_Popup",
    "Options_Menu",
    "Game_Over_Menu",
    "Level_Load",
    "QBSP_Game_Load",
    "Quick_Battle_Character_Menu",
    "Save_Game_Menu",
    "Load_Saved_Game_Menu",
    "Game_Saving_Screen",
    "QBSP_Escape_Menu",
    "Campaign_Escape_Menu",
    "Campaign_Options_Menu",
    "Ingame_Subtitles_Overlay",
    "Quick_Battle_Multiplayer_Game_Loading_Screen_Odd",
    "Quick_Battle_Multiplayer_Game_Loading_Screen_Even",
    "Campaign_Battle_Lost_Menu",
    "Campaign_Battle_Won_Menu",
    "Campaign_Character_Screen",
    "Campaign_Inventory_Screen",
    "Campaign_Inventory_With_Party_Screen",
    "Realm_Map",
    "Campaign_Intro_Screen",
    "Campaign_Outro_Screen",
    "Start_Campaign_Screen",
    "Enter_Region_Screen",
    "Campaign_Select_Menu",
    "Scroll_Display_Menu",
    "Campaign_Summary_Screen",
    "QBMP_Escape_Menu",
    "QBMP_Chat_Editing_Screen",
    "Diplomacy_Setup_Screen",
    "Portmanteau",
};

// The name is looked up first, so the dialog's data is never requested for a name the repository
// lacks.
bool holdsItems(const VLGuiDialogDataRepository& dialogs, std::string_view name)
{
    return dialogs.hasDialog(name) && !dialogs.dialogData(name).itemTags().empty();
}
} // namespace

std::span<const std::string_view> vlGuiPreloadDialogNames()
{
    return preloadDialogs;
}

std::span<const std::string_view> vlGuiScreenDialogNames()
{
    return screenDialogs;
}

bool vlGuiCheckDialogs(const VLGuiDialogDataRepository& dialogs, std::span<const std::string_view> names,
                       std::string_view file)
{
    // The counter goes up only for a lacking dialog, since && stops before it otherwise, and its
    // old value of 0 marks the first. With three lacking, the first is named and the message adds
    // "and 2 more dialogs"; with two, "and 1 more dialog". An empty list passes.
    std::string_view first;
    std::size_t lacking = 0;
    for (const std::string_view name : names)
        if (!holdsItems(dialogs, name) && lacking++ == 0)
            first = name;
    if (lacking == 0)
        return true;
    // The text is composed once, so that stderr and the user errors log receive the same words.
    std::ostringstream text;
    text << file << ": the dialog \"" << first << "\" is missing or holds no items";
    if (lacking > 1)
        text << " (and " << lacking - 1 << " more dialog" << (lacking > 2 ? "s" : "") << ")";
    text << ": the file is damaged, and the game cannot show its screens.\n";
    std::cerr << text.str() << std::flush;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << text.str() << std::flush;
    return false;
}

bool vlGuiDialogFileRead(std::string_view file)
{
    // With the packed archive in use the disk is not consulted, as a file inside the archive need
    // not exist there.
    return SysMetaFile::useMetaFile() || SysPathName(file).existsAsFile();
}
