#pragma once
// VLGuiEscapeMenuScreen: what the single-player escape menus share. Each button of the menu
// finishes it with its exit code, except Quit, which asks its question first and finishes with
// the quit code on Yes; any other answer leaves the menu as it was.

#include "game/screens/frontend/menuscreen.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class VLGuiEscapeMenuScreen : public VLGuiMenuScreen
{
public:
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

protected:
    explicit VLGuiEscapeMenuScreen(std::string_view dialogName);

    // The button of the item, listened to, finishing the menu with the exit code.
    VLGuiAnimatedPushButton* addRow(std::string_view tag, int exitCode);
    // The quit button, asking the question before it finishes the menu with the exit code.
    VLGuiAnimatedPushButton* addQuitRow(std::string_view tag, std::uint32_t question, int exitCode);
    // The pointer-following head and the backdrop.
    void addDecorations();

    void popupAnswered(int result) override;

private:
    std::vector<std::pair<VLGuiAnimatedPushButton*, int>> rows_;
    VLGuiAnimatedPushButton* pQuitButton_ = nullptr;
    std::uint32_t quitQuestion_ = 0;
    int quitCode_ = 0;
};
