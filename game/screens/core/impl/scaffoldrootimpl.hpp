#pragma once
// VLGuiScaffoldRootImpl: the scene of one dialog scaffold and what it holds locked and loaded.
// The root (id 511) owns the domain, which is the root entity, the camera under it and every
// item entity; the scene draws the root while the scaffold is shown.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <memory>

class VLGuiDialogData;
class W4dDomain;
class W4dOrthographicCamera;
class W4dRoot;
class W4dScene;
class W4dSimpleEnvironment;

class VLGuiScaffoldRootImpl
{
public:
    explicit VLGuiScaffoldRootImpl(const VLGuiDialogData& dialog);
    ~VLGuiScaffoldRootImpl();
    VLGuiScaffoldRootImpl(const VLGuiScaffoldRootImpl&) = delete;
    VLGuiScaffoldRootImpl& operator=(const VLGuiScaffoldRootImpl&) = delete;

    void show();
    void hide();
    // Defines and loads the sets of the known groups, locks them, then lets the renderer release
    // the textures of sets no longer locked; nothing while they are locked already.
    void loadTextureGroups();
    void releaseTextureGroups();
    // Loads each model file's model set unless the repository has it or it does not exist.
    void loadModelFiles();

    bool shown_ = false;
    W4dDomain* pDomain_ = nullptr;
    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<W4dSimpleEnvironment> pEnvironment_;
    float hither_ = 0.0f;
    float yon_ = 0.0f;
    bool textureGroupsLoaded_ = false;
    ctl_vector<string> textureGroups_;
    ctl_vector<SysPathName> modelFiles_;
    // Under the domain; the root owns it.
    W4dOrthographicCamera* pCamera_ = nullptr;
};
