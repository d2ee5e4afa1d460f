#pragma once
// VLGuiQBSPChangeMapMenuContext: the change map menu of the quick battle set-up on this machine,
// on its own copy of the record. Select gives the record the chosen map and its four options;
// Cancel leaves it as it was. Both lead back to the set-up with the record.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiQBSPOptions;

class VLGuiQBSPChangeMapMenuContext : public VLGuiMenuContext
{
public:
    explicit VLGuiQBSPChangeMapMenuContext(const VLGuiQBSPOptions& options);
    ~VLGuiQBSPChangeMapMenuContext() override;

    string name() const override { return "VLGuiQBSPChangeMapMenuContext"; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPChangeMapMenuContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    explicit VLGuiQBSPChangeMapMenuContext(std::unique_ptr<VLGuiQBSPOptions> pOptions);

    std::unique_ptr<VLGuiQBSPOptions> pOptions_;
};
