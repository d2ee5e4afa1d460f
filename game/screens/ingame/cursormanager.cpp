/*
 * Shows the battle's pointer either as a hardware cursor of the device or as a model moved through
 * the screen's scene. On each update() while shown, the current source names a mode; a change of
 * mode goes through showMode(), which prefers a hardware cursor and falls back to a copy of the
 * mode's model. Built-in modes come from a fixed table and further ones from addCursor(), with
 * their prototypes kept under a private root. The hardware cursors are loaded once per process and
 * shared by later managers. Nothing is drawn before show() is called.
 */
#include "game/screens/ingame/cursormanager.hpp"

#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/cursormodesource.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/guicursor.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "devices/mouse.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/capabilities.hpp"
#include "render/cursorlist.hpp"
#include "render/device.hpp"
#include "render/mousecursor.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "system/pathname.hpp"
#include "utility/textutilities.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"

#include <map>
#include <ostream>

namespace
{
constexpr const char* CURSOR_TAG = "Cursor";
// The private root of the cursor set's models, never rendered.
constexpr std::int32_t MODEL_ROOT_ID = 512;
// Read as a signed number this is -1, which marks "nothing shown", so addCursor() must not give it
// out.
constexpr std::uint32_t NO_MODE = 0xFFFFFFFFu;

// Pairs a mode's model in the entity repository with the name of its cursor in the device's list.
struct BuiltInMode
{
    const char* model;
    const char* hardware;
};

// The row number is the mode, so the rows must keep the order of the mode values. A hardware name
// that the list does not hold makes the mode use its model.
constexpr BuiltInMode builtInModes[vlGuiBuiltInCursorModeCount] = {
    {"mainmenucursor", "cursor_default"},
    {"selectactorcursor", "NA"},
    {"attackactorcursor", "cursor_attack"},
    {"movetocursor", "cursor_move"},
    {"castspellcursor", "cursor_cast"},
    {"outofrangecursor", "cursor_no_range"},
    {"notenoughmanacursor", "cursor_no_mana"},
    {"selectgroupcursor", "cursor_select_group"},
    {"pickupcursor", "cursor_pickup"},
    {"guardactorcursor", "NA"},
    {"useactorcursor", "NA"},
    {"nolineofsightcursor", "cursor_no_sight"},
    {"invalidlocationcursor", "cursor_invalid_location"},
    {"invalidmovecursor", "cursor_no_move"},
};

// hardwareCursorFile() names these entries one by one, so a path added here must be added there
// and counted in hardwareCursorFileCount.
constexpr const char* hardwareCursorPaths[VLGuiCursorManager::hardwareCursorFileCount] = {
    "models/gui/shared_cursors/cursor_default.ccf", "models/gui/cursors/cursor_attack.ccf",
    "models/gui/cursors/cursor_cast.ccf",           "models/gui/cursors/cursor_follow.ccf",
    "models/gui/cursors/cursor_move.ccf",           "models/gui/cursors/cursor_no_mana.ccf",
    "models/gui/cursors/cursor_no_range.ccf",       "models/gui/cursors/cursor_no_sight.ccf",
    "models/gui/cursors/cursor_pickup.ccf",         "models/gui/cursors/cursor_select_default.ccf",
    "models/gui/cursors/cursor_select_group.ccf",   "models/gui/cursors/cursor_select_single.ccf",
    "models/gui/cursors/cursor_invalid_location.ccf", "models/gui/cursors/cursor_no_move.ccf",
};

// Kept for the process: hardware cursors are read once and stay in the device's list.
bool hardwareCursorsLoaded = false;
// The outcome of that one load, which later managers copy instead of loading again.
bool hardwareCursorsEnabled = false;

// The Direct3D cursor hidden when it is on and showing.
void hideHardwareCursor(RenMouseCursor& cursor)
{
    // Hides only a cursor that is showing, so repeated calls do not add to the hide count.
    if (cursor.isEnabled() && cursor.hideCount() <= 0)
        cursor.showHide(false);
}

void hideSystemCursor()
{
    DevMouse& mouse = DevMouse::instance();
    if (!mouse.cursorHidden())
        mouse.hideCursor();
}
} // namespace

// Holds the manager's state. The prototypes hang under modelRoot, while the copy on screen hangs
// under the scaffold's root; the two have separate lifetimes.
class VLGuiCursorManagerImpl
{
public:
    struct Cursor
    {
        // A copy of the prototype under the model root; null when the repository lacked it.
        W4dEntity* pModel;
        RenScale scale;
    };

    explicit VLGuiCursorManagerImpl(VLGuiScaffoldRootBase& root) : pRoot(&root), modelRoot(MODEL_ROOT_ID) {}
    // The model root deletes every model of the set.
    ~VLGuiCursorManagerImpl() = default;

    void addBuiltInModes();
    void setUpHardwareCursors();
    // The mode's hardware cursor in the device's list, -1 for none.
    static int hardwareIndex(std::int32_t mode);
    void deleteModel();
    // Nothing shown: the next update shows the source's mode afresh.
    void clearShown();
    void showMode(std::int32_t mode);

    float depth = 0.0f;
    // The copy on screen, null while a hardware cursor or nothing is shown. Not to be confused
    // with the prototype in Cursor.
    VLGuiCursor* pModel = nullptr;
    // The mode last passed to showMode(), even if it had nothing to show; -1 after clearShown().
    std::int32_t mode = -1;
    // Not owned; a source must be cleared here before it is deleted, because update() calls it.
    VLGuiCursorModeSource* pSource = nullptr;
    VLGuiScaffoldRootBase* pRoot;
    RenScale itemScale;
    // Whether the current mode is shown by the hardware cursor; hardwareCursorsOn says whether
    // this manager may use hardware cursors at all.
    bool hardwareCursorShown = false;
    bool hardwareCursorsOn = false;
    bool shown = false;
    std::map<std::uint32_t, Cursor> cursors;
    std::uint32_t nextFreeMode = 0;
    W4dRoot modelRoot;
    MexPoint2d cursorPosition;
};

void VLGuiCursorManagerImpl::addBuiltInModes()
{
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    for (std::int32_t m = 0; m < vlGuiBuiltInCursorModeCount; ++m)
    {
        CtlCountedPtr<W4dEntity> prototype;
        repository.prototypeEntity(&prototype, string(builtInModes[m].model));
        W4dEntity* pCopy = nullptr;
        if (prototype.isSet())
            pCopy = new W4dEntity(*prototype, &modelRoot, MexTransform3d());
        else
        {
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::WARNING);
            errors.stream() << "The battle cursor's model '" << builtInModes[m].model
                            << "' is not in the model repository: its mode " << VLGuiCursorMode(m)
                            << " shows no model" << std::endl;
        }
        // A mode whose model is missing is entered too, with a null model, so that its number
        // stays taken and hasCursorMode() finds it.
        cursors.emplace(std::uint32_t(m), Cursor{pCopy, itemScale});
    }
    nextFreeMode = vlGuiBuiltInCursorModeCount;
}

// Decides whether this manager uses hardware cursors, loading them if no earlier manager has. They
// count as usable only if the default mode's cursor is in the list.
void VLGuiCursorManagerImpl::setUpHardwareCursors()
{
    if (hardwareCursorsLoaded)
    {
        hardwareCursorsOn = hardwareCursorsEnabled;
        return;
    }
    RenDevice* pDevice = RenDevice::current();
    if (!pDevice || !pDevice->hardwareCursorAvailable() || !pDevice->capabilities().supportsA8R8G8B8())
    {
        utlReportInformation("Device does not support 32-bit textures - HW cursors not enabled\n");
        // The loaded flag stays false here, so the next manager tries the device again.
        return;
    }
    RenCursorList& list = pDevice->cursors();
    VLGuiCursorManager::loadHardwareCursors(list);
    if (const int index = list.indexOf(builtInModes[DEFAULT_CURSOR].hardware); index != -1)
    {
        RenMouseCursor& cursor = *pDevice->mouseCursor();
        cursor.setCursor(index);
        cursor.enable(true);
        hardwareCursorsOn = true;
        hardwareCursorsEnabled = true;
    }
    // Set even when the default cursor was not found, so the files are not read a second time.
    hardwareCursorsLoaded = true;
}

int VLGuiCursorManagerImpl::hardwareIndex(std::int32_t mode)
{
    // Modes made by addCursor() have no row in the table and always use their model. The caller
    // must have made sure that a device exists.
    if (mode < 0 || mode >= vlGuiBuiltInCursorModeCount)
        return -1;
    return RenDevice::current()->cursors().indexOf(builtInModes[mode].hardware);
}

void VLGuiCursorManagerImpl::deleteModel()
{
    delete pModel;
    pModel = nullptr;
}

// Takes down whichever cursor is up. With mode back at -1, the next update() sees a difference
// from any valid mode and shows it again.
void VLGuiCursorManagerImpl::clearShown()
{
    if (hardwareCursorShown && hardwareCursorsOn)
    {
        if (RenDevice* pDevice = RenDevice::current())
            hideHardwareCursor(*pDevice->mouseCursor());
        hideSystemCursor();
    }
    deleteModel();
    hardwareCursorShown = false;
    mode = -1;
}

// Switches to the wanted mode. The old model goes first, so two are never on screen together.
void VLGuiCursorManagerImpl::showMode(std::int32_t wanted)
{
    deleteModel();
    RenDevice* pDevice = RenDevice::current();
    if (pDevice && pDevice->hardwareCursorAvailable() && hardwareCursorsOn)
    {
        RenMouseCursor& cursor = *pDevice->mouseCursor();
        DevMouse& mouse = DevMouse::instance();
        const int index = hardwareIndex(wanted);
        // Going from a hardware cursor to a mode without one: both the device's and the system's
        // cursor must go, or they would stand beside the model.
        if (hardwareCursorShown && index == -1)
        {
            cursor.showHide(false);
            hideSystemCursor();
        }
        if (index != -1)
        {
            hardwareCursorShown = true;
            cursor.setCursor(index);
            // Shown only if hidden, so changing from one hardware cursor to another leaves the
            // hide count alone.
            if (!(cursor.isEnabled() && cursor.hideCount() <= 0))
                cursor.showHide(true);
            if (mouse.cursorHidden())
                mouse.showCursor();
        }
        else
            hardwareCursorShown = false;
    }
    // Recorded before the returns below, so a mode without a model is not tried again on every
    // update.
    mode = wanted;
    if (hardwareCursorShown)
        return;
    const auto found = cursors.find(std::uint32_t(wanted));
    if (found == cursors.end() || !found->second.pModel)
        return;
    // The new model has no position yet; update() places it in the same call.
    pModel = new VLGuiCursor(*found->second.pModel, pRoot->rootEntity());
    pModel->scale(found->second.scale, true);
}

VLGuiCursorManager::VLGuiCursorManager(const VLGuiDialogData& dialog, VLGuiScaffoldRootBase& root)
    : pImpl_(std::make_unique<VLGuiCursorManagerImpl>(root))
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    const VLGuiDialogItemData& item = dialog.itemData(CURSOR_TAG);
    // Must come before addBuiltInModes(), which copies the scale into each entry.
    impl.itemScale = root.itemScale(item.scale());
    impl.depth = item.depth();
    impl.addBuiltInModes();
    impl.setUpHardwareCursors();
    update();
}

VLGuiCursorManager::~VLGuiCursorManager()
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    // The hardware cursor belongs to the device and would stay on screen after the manager has
    // gone.
    if (impl.hardwareCursorShown && impl.hardwareCursorsOn)
    {
        if (RenDevice* pDevice = RenDevice::current())
            hideHardwareCursor(*pDevice->mouseCursor());
        hideSystemCursor();
    }
    // The model shown belongs to the root's tree from here on.
    impl.pModel = nullptr;
}

void VLGuiCursorManager::update()
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    if (!impl.shown)
        return;
    // Without an input manager or cursor the position falls back to the screen's origin.
    GuiCursor::Position pointer{0.0f, 0.0f};
    if (const GuiInputEventManager* pInput = GuiManager::instance().inputEventManager(); pInput && pInput->cursor())
        pointer = pInput->cursor()->position();
    // The mode is settled before the position, so a model made here is placed in the same frame.
    // Without a source the default cursor is shown.
    const std::int32_t wanted = impl.pSource ? impl.pSource->cursorMode() : DEFAULT_CURSOR;
    if (wanted != impl.mode)
        impl.showMode(wanted);
    impl.cursorPosition = impl.pRoot->screenToScaffold(MexPoint2d(pointer.x, pointer.y));
    if (impl.pModel)
        impl.pModel->localTransform(impl.pRoot->itemTransform(MexTransform2d(impl.cursorPosition), impl.depth));
}

void VLGuiCursorManager::setCursorModeSource(VLGuiCursorModeSource* pSource)
{
    // Nothing is redrawn here; the next update() asks the new source and switches only if its mode
    // differs.
    pImpl_->pSource = pSource;
}

void VLGuiCursorManager::clearCursorModeSource(VLGuiCursorModeSource* pSource)
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    // A source that has already been replaced may still clear itself late; the check keeps that
    // from removing its successor.
    if (pSource != impl.pSource)
        return;
    impl.pSource = nullptr;
    impl.clearShown();
}

bool VLGuiCursorManager::isShown() const
{
    return pImpl_->shown;
}

void VLGuiCursorManager::show()
{
    pImpl_->shown = true;
}

void VLGuiCursorManager::hide()
{
    pImpl_->shown = false;
    // Passing the current source makes the comparison succeed even when it is null, so the cursor
    // is taken down in every case. The source is forgotten and must be set again after show().
    clearCursorModeSource(pImpl_->pSource);
}

const MexPoint2d& VLGuiCursorManager::cursorPosition() const
{
    // In scaffold coordinates, from the last update() made while shown; it does not move while
    // hidden.
    return pImpl_->cursorPosition;
}

bool VLGuiCursorManager::hasCursorMode(std::uint32_t mode) const
{
    return pImpl_->cursors.count(mode) != 0;
}

// Copies the prototype under the private root and returns the number under which a source can ask
// for it.
std::uint32_t VLGuiCursorManager::addCursor(const W4dEntity& prototype, const RenScale& scale)
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    auto* pCopy = new W4dEntity(prototype, &impl.modelRoot, MexTransform3d());
    std::uint32_t mode = impl.nextFreeMode;
    // The search begins at the number given last, not after it. If that was 20 and it is still in
    // use, the next is 21; if 20 has been removed, it is given again. Past the top the unsigned
    // number wraps to 0 and goes on to a free one.
    while (mode == NO_MODE || impl.cursors.count(mode) != 0)
        ++mode;
    impl.cursors.emplace(mode, VLGuiCursorManagerImpl::Cursor{pCopy, scale});
    impl.nextFreeMode = mode;
    return mode;
}

// An unknown mode is ignored. If the source goes on asking for a removed mode, showMode() finds no
// entry and shows no model.
void VLGuiCursorManager::removeCursor(std::uint32_t mode)
{
    VLGuiCursorManagerImpl& impl = *pImpl_;
    const auto found = impl.cursors.find(mode);
    if (found == impl.cursors.end())
        return;
    // The shown model is a copy of this one: it goes first, the source stays.
    if (impl.mode == std::int32_t(mode))
        impl.clearShown();
    delete found->second.pModel;
    impl.cursors.erase(found);
}

std::int32_t VLGuiCursorManager::currentMode() const
{
    return pImpl_->mode;
}

const char* VLGuiCursorManager::modelName(std::int32_t mode)
{
    return mode >= 0 && mode < vlGuiBuiltInCursorModeCount ? builtInModes[mode].model : "";
}

const char* VLGuiCursorManager::hardwareName(std::int32_t mode)
{
    return mode >= 0 && mode < vlGuiBuiltInCursorModeCount ? builtInModes[mode].hardware : "NA";
}

const SysPathName& VLGuiCursorManager::hardwareCursorFile(std::uint32_t index)
{
    // Built at the first call. An index out of range gives the first path, the default cursor.
    static const SysPathName paths[hardwareCursorFileCount] = {
        hardwareCursorPaths[0],  hardwareCursorPaths[1],  hardwareCursorPaths[2],  hardwareCursorPaths[3],
        hardwareCursorPaths[4],  hardwareCursorPaths[5],  hardwareCursorPaths[6],  hardwareCursorPaths[7],
        hardwareCursorPaths[8],  hardwareCursorPaths[9],  hardwareCursorPaths[10], hardwareCursorPaths[11],
        hardwareCursorPaths[12], hardwareCursorPaths[13]};
    return paths[index < hardwareCursorFileCount ? index : 0];
}

// Loads the cursor files into the list and returns by how much it grew: from 2 entries to 16 gives
// 14.
std::uint32_t VLGuiCursorManager::loadHardwareCursors(RenCursorList& list)
{
    RenTexManager& textures = RenTexManager::instance();
    const ctl_vector<SysPathName> searchPaths = textures.searchPaths();
    const std::size_t before = list.size();
    for (std::uint32_t i = 0; i < hardwareCursorFileCount; ++i)
    {
        const SysPathName& file = hardwareCursorFile(i);
        // Starts from the original paths for each file, so only that file's own folder is added
        // and folders do not pile up.
        ctl_vector<SysPathName> withFolder = searchPaths;
        withFolder.push_back(file.directory());
        textures.setSearchPaths(withFolder);
        list.load(file);
    }
    // The texture manager is shared, so its search paths are put back for its other users.
    textures.setSearchPaths(searchPaths);
    return std::uint32_t(list.size() - before);
}

std::ostream& operator<<(std::ostream& out, const VLGuiCursorManager& manager)
{
    const VLGuiCursorManagerImpl& impl = *manager.pImpl_;
    baseWriteDebugStart(out, "VLGuiCursorManager", &manager);
    // The source is written as a bare address, so it is not followed.
    out << "mode " << impl.mode << " shown " << impl.shown << " hardware cursor shown " << impl.hardwareCursorShown
        << " hardware cursors on " << impl.hardwareCursorsOn << " modes " << impl.cursors.size() << " next free mode "
        << impl.nextFreeMode << " source " << static_cast<const void*>(impl.pSource) << std::endl;
    baseWriteDebugEnd(out, "VLGuiCursorManager", &manager);
    return out;
}
