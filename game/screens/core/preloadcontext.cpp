/*
 * Runs the global preload behind a loading bar and settles which context comes next. The
 * constructor does the work in one blocking pass: it loads the preload dialogs, draws the screen,
 * calls runPreload and leaves the outcome in result_ and finished_. Only a failed lobby start
 * leaves the context unfinished, with a popup whose closing arrives through widgetNotified.
 * createNextContext then turns the result into the following context and hands on the multiplayer
 * store where one is wanted.
 */
#include "game/screens/core/preloadcontext.hpp"

#include "game/screens/core/dialogcheck.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/globalpreload.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingbar.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"
#include "game/screens/frontend/zarebrenwickidentcontext.hpp"

#include "app/win95app.hpp"
#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"

#include <ostream>

namespace
{
// The dialogs of the file, when it was read, each defined with items; otherwise the message, and
// the program ends with a status other than 0.
bool dialogsComplete(std::span<const std::string_view> names, std::string_view file)
{
    // A file that was not read counts as complete: the short circuit skips the check for it.
    if (!vlGuiDialogFileRead(file) || vlGuiCheckDialogs(VLGuiDialogDataRepository::instance(), names, file))
        return true;
    if (AfxWin95App* pApp = AfxWin95App::mainApplication())
        pApp->setExitCode(1);
    return false;
}
} // namespace

VLGuiPreloadContext::VLGuiPreloadContext()
{
    VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
    const std::string_view file = "Data/Preload_Dialog.dat";
    dialogs.load(SysPathName(file));
    if (!dialogsComplete(vlGuiPreloadDialogNames(), file))
    {
        result_ = SHUT_DOWN;
        finished_ = true;
        return;
    }
    const VLGuiDialogData& dialog = dialogs.dialogData("Preload_Screen");
    pScreen_ = std::make_unique<VLGuiScaffoldRoot>(dialog);
    // runPreload takes the bar, so nothing here deletes it.
    auto* pBar = new VLGuiLoadingBar(dialog, *pScreen_);
    pBar->setProgress(0.0f);
    // The preload blocks this constructor, so the screen with its empty bar has to be drawn by
    // hand first.
    VLGuiManager::instance().renderFrame();
    runPreload(pBar);
    // A popup is shown over the screen until it closes; otherwise the screen goes now.
    if (!pLobbyFailurePopup_)
        pScreen_.reset();
}

VLGuiPreloadContext::~VLGuiPreloadContext()
{
    pLobbyFailurePopup_.reset();
    pScreen_.reset();
}

void VLGuiPreloadContext::runPreload(VLGuiProgressDisplay* pBar)
{
    NetNetwork& network = NetNetwork::instance();
    // Read once before the preload, so that the store and the later branch rest on the same
    // answer.
    const bool lobbied = network.isLobbiedGame();
    // A lobby's game goes straight to the set-up, which takes the store.
    if (lobbied)
        pStore_ = std::make_unique<VLGuiMultiplayerDataStore>();
    globalPreload(pBar);
    // An unread file would pass this check unseen, so it stands after the preload and not before
    // it.
    if (!dialogsComplete(vlGuiScreenDialogNames(), "Data/Dialog.dat"))
    {
        result_ = SHUT_DOWN;
        finished_ = true;
        return;
    }
    if (!lobbied)
    {
        result_ = PLAY_FILMS;
        finished_ = true;
        return;
    }
    const NetLobbyStart start = network.waitForLobbyStart();
    // finished_ stays false here, and the constructor keeps the screen because the popup exists.
    if (start == NetLobbyStart::FAILED)
    {
        // Finished once its popup has closed.
        pLobbyFailurePopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup",
                                                                  GuiResourceString(10495).text(), this);
        return;
    }
    result_ = MULTIPLAYER_OPTIONS;
    finished_ = true;
}

void VLGuiPreloadContext::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // A notification sent while the popup is still being built finds the pointer null and is
    // ignored.
    if (pLobbyFailurePopup_ && pWidget == pLobbyFailurePopup_.get())
        checkPopup();
}

void VLGuiPreloadContext::checkPopup()
{
    // A notification alone does not mean closed, so the popup is asked; a repeated call stops at
    // the null pointer.
    if (!pLobbyFailurePopup_ || !pLobbyFailurePopup_->isClosed())
        return;
    // The popup may be deleted while it tells its listeners.
    pLobbyFailurePopup_.reset();
    pScreen_.reset();
    result_ = SHUT_DOWN;
    finished_ = true;
}

GuiContext* VLGuiPreloadContext::createNextContext()
{
    if (result_ == PLAY_FILMS)
        return new VLGuiZareBrenwickIdentContext();
    if (result_ == MULTIPLAYER_OPTIONS && pStore_)
        return new VLGuiQBMPOptionsMenuContext(std::move(pStore_), NetNetwork::instance().isHost());
    // Also reached by a lobby game that failed, whose store is still held and goes before the
    // shutdown context is made.
    pStore_.reset();
    return new VLGuiShutdownContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiPreloadContext& context)
{
    baseWriteDebugStart(out, "VLGuiPreloadContext", &context);
    out << "finished " << context.finished_ << " result " << context.result_ << " lobbyFailurePopup ";
    baseWriteAddress(out, context.pLobbyFailurePopup_.get());
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiPreloadContext", &context);
    return out;
}
