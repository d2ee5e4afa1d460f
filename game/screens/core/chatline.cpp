#include "game/screens/core/chatline.hpp"

#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <ostream>

namespace
{
constexpr std::uint32_t promptText = 10352;
constexpr std::uint32_t everybody = 10357;
constexpr std::uint32_t notSent = 10534;
constexpr std::int32_t firstCommand = 1;
constexpr std::int32_t lastCommand = 3;

struct SavedState
{
    bool focus = false;
    bool open = false;
    string text;
};

SavedState& saved()
{
    static SavedState state;
    return state;
}

const GuiTranslator* commands()
{
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("ChatCommands");
    return pTranslator;
}
} // namespace

VLGuiChatLine::VLGuiChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                             const VLGuiDialogData& dialog, const VLGuiDialogItemData& promptItem,
                             const VLGuiDialogItemData& editBoxItem, VLGuiMultiplayerDataStore& store)
    : group_(group), store_(store), pListeners_(std::make_unique<VLGuiNotifyingWidgetHelper>())
{
    pPrompt_ = new VLGuiDialogText(promptItem, scaffold.root(), "");
    pEditBox_ = std::make_unique<VLGuiEditBox>(dialog, editBoxItem, scaffold);
    pEditBox_->addListener(this);
    pEditBox_->setDisabled(true);
    group_.addListener(this);
}

VLGuiChatLine::~VLGuiChatLine()
{
    group_.removeListener(this);
    pEditBox_->removeListener(this);
    pEditBox_.reset();
}

bool VLGuiChatLine::isOpen() const
{
    return !pEditBox_->isDisabled() && !pPrompt_->text().empty();
}

bool VLGuiChatLine::hasFocus() const
{
    return pEditBox_->hasFocus();
}

bool VLGuiChatLine::hasText() const
{
    return !pEditBox_->isDisabled() && !pEditBox_->text().empty();
}

void VLGuiChatLine::close()
{
    pEditBox_->setText("");
    pEditBox_->setDisabled(true);
    pPrompt_->setText("");
    pListeners_->notifyListeners(this);
}

void VLGuiChatLine::clear()
{
    saved().text = string();
    close();
}

void VLGuiChatLine::open()
{
    if (pEditBox_->isDisabled())
        pEditBox_->setDisabled(false);
    if (!pEditBox_->hasFocus())
        pEditBox_->gainFocus();
    pPrompt_->setText(GuiResourceString(promptText, GuiResourceString(everybody).text()).text().view());
    pListeners_->notifyListeners(this);
}

void VLGuiChatLine::saveState() const
{
    SavedState& state = saved();
    state.focus = hasFocus();
    state.open = isOpen();
    state.text = pEditBox_->text();
}

void VLGuiChatLine::restoreState(int, bool force)
{
    const SavedState& state = saved();
    if ((state.open && state.focus) || force)
    {
        pEditBox_->setText(state.text.view());
        open();
    }
    else if (state.open)
    {
        pEditBox_->setText(state.text.view());
        pEditBox_->setDisabled(false);
        pPrompt_->setText(GuiResourceString(promptText, GuiResourceString(everybody).text()).text().view());
        pListeners_->notifyListeners(this);
    }
}

void VLGuiChatLine::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget != static_cast<VLGuiNotifyingWidget*>(pEditBox_.get()))
        return;
    // Enter: the text goes to everybody and the line closes.
    const string text = pEditBox_->text();
    VLGuiMessageBroker& broker = store_.messageBroker();
    if (!text.empty() && !broker.sendChatToAll(text))
        broker.showSystemChat(GuiResourceString(notSent).text());
    saved().text = string();
    close();
}

bool VLGuiChatLine::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    if (!commands() || !commands()->translate(event, &command) || command < firstCommand || command > lastCommand)
        return false;
    open();
    return true;
}

bool VLGuiChatLine::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

void VLGuiChatLine::addListener(VLGuiWidgetListener* pListener)
{
    pListeners_->addListener(pListener);
}

void VLGuiChatLine::removeListener(VLGuiWidgetListener* pListener)
{
    pListeners_->removeListener(pListener);
}

std::ostream& operator<<(std::ostream& out, const VLGuiChatLine& line)
{
    baseWriteDebugStart(out, "VLGuiChatLine", &line);
    out << "open " << line.isOpen() << " focus " << line.hasFocus() << std::endl;
    baseWriteDebugEnd(out, "VLGuiChatLine", &line);
    return out;
}
