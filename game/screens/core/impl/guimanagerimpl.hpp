#pragma once
// VLGuiManagerImpl: the state of the game GUI manager. Pointers are null until Startup makes what
// they point to and again after shutdown; the music player is made by the sound start-up.

#include "simulation/variableholder.hpp"

#include "containers/countedptr.hpp"

#include <array>

class BaseProgressTaskRepository;
class GuiStringTable;
class GuiWin95Cursor;
class MusicPlayer;
class MusicTrackList;
class RenDevice;
class RenTextureGroups;
class VLGuiInputEventManager;
class W4dSceneManager;

class VLGuiManagerImpl
{
public:
    VLGuiManagerImpl() = default;
    ~VLGuiManagerImpl();
    VLGuiManagerImpl(const VLGuiManagerImpl&) = delete;
    VLGuiManagerImpl& operator=(const VLGuiManagerImpl&) = delete;

    // "Data/TextureGroups.dat" into textureGroups, from the archive when it is in use.
    void loadTextureGroups();

    RenTextureGroups* textureGroups = nullptr;
    // The display: the scene manager owns the device; the world manager renders through it.
    W4dSceneManager* sceneManager = nullptr;
    RenDevice* device = nullptr;
    // Owned by the GuiManager.
    VLGuiInputEventManager* inputEventManager = nullptr;
    GuiWin95Cursor* cursor = nullptr;
    // The localised string library, installed as the global string table.
    GuiStringTable* stringTable = nullptr;
    BaseProgressTaskRepository* progressData = nullptr;
    MusicPlayer* musicPlayer = nullptr;
    // The menu, victory and defeat lists, null until read (or when their file is missing).
    std::array<CtlCountedPtr<MusicTrackList>, 3> guiTrackLists;
    int musicState = 3;
    SimVariableHolder globalVariables;

    bool statisticsShown = false;
    bool renderEnabled = false;
    bool inFrame = false;
};
