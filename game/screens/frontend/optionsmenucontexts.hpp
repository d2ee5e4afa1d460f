#pragma once
// The contexts of the four option tabs. Each places in the navigator's record the present value
// of every option of its tab that the record does not hold yet (values edited on another tab
// stay), then builds its screen on the record. Next, by the screen's exit code: Cancel restores
// the live effects from the stored options, OK writes the record; both then lead to the
// navigator's return context. Another tab leads to that tab's context.
//
// Over a network game the context is given the session's store and the battle (both the
// navigator's): the screen shows the session's chat, and each frame until the screen has
// finished the battle runs on and the network's messages are dispatched. The battle decided
// meanwhile (exit 3) undoes the live changes as Cancel does. A context deleted before it led on
// (the program ends) has the navigator let the network game go.

#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"

#include <iosfwd>

class VLGuiIngame;
class VLGuiMultiplayerDataStore;

class VLGuiOptionsMenuContext : public VLGuiMenuContext
{
public:
    ~VLGuiOptionsMenuContext() override;

    void update() override;
    // Null outside a network game.
    VLGuiIngame* ingame() const { return pIngame_; }

protected:
    VLGuiOptionsMenuContext(std::unique_ptr<VLGuiMenuScreen> pScreen, VLGuiIngame* pIngame);

    GuiContext* nextContext(int exitCode) override;

    // The record, once the options of the list are in it.
    static VLGuiOptionsMenuNavigator::Record& prepared(VLGuiOptionsMenuNavigator::Record& record,
                                                       std::initializer_list<int> optionIds);

private:
    VLGuiIngame* pIngame_;
    bool ledOn_ = false;
};

class VLGuiScreenOptionsMenuContext : public VLGuiOptionsMenuContext
{
public:
    explicit VLGuiScreenOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                           VLGuiMultiplayerDataStore* pStore = nullptr, VLGuiIngame* pIngame = nullptr);
    string name() const override { return "VLGuiScreenOptionsMenuContext"; }
    friend std::ostream& operator<<(std::ostream& out, const VLGuiScreenOptionsMenuContext& context);
};

class VLGuiSoundOptionsMenuContext : public VLGuiOptionsMenuContext
{
public:
    explicit VLGuiSoundOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                          VLGuiMultiplayerDataStore* pStore = nullptr, VLGuiIngame* pIngame = nullptr);
    string name() const override { return "VLGuiSoundOptionsMenuContext"; }
    friend std::ostream& operator<<(std::ostream& out, const VLGuiSoundOptionsMenuContext& context);
};

class VLGuiModelOptionsMenuContext : public VLGuiOptionsMenuContext
{
public:
    explicit VLGuiModelOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                          VLGuiMultiplayerDataStore* pStore = nullptr, VLGuiIngame* pIngame = nullptr);
    string name() const override { return "VLGuiModelOptionsMenuContext"; }
    friend std::ostream& operator<<(std::ostream& out, const VLGuiModelOptionsMenuContext& context);
};

class VLGuiGameOptionsMenuContext : public VLGuiOptionsMenuContext
{
public:
    explicit VLGuiGameOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                         VLGuiMultiplayerDataStore* pStore = nullptr, VLGuiIngame* pIngame = nullptr);
    string name() const override { return "VLGuiGameOptionsMenuContext"; }
    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameOptionsMenuContext& context);
};
