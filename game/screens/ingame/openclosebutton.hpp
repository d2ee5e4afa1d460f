#pragma once
// VLGuiOpenCloseButton: a push button that shows an open or a closed texture (the inventory
// screen's party-member buttons). Its item gives "Texture_Override_Key" (the start of the name of
// the model's texture to replace), "Open_Texture_FileName" and "Closed_Texture_FileName"; after a
// change the key is the new file name up to its first ".", so that the next change replaces it.

#include "game/screens/core/animatedpushbutton.hpp"

#include "containers/string.hpp"

class VLGuiOpenCloseButton : public VLGuiAnimatedPushButton
{
public:
    VLGuiOpenCloseButton(const VLGuiDialogData& dialog, std::string_view tag, VLGuiDialogScaffold& scaffold);
    ~VLGuiOpenCloseButton() override;

    string name() const override { return "VLGuiOpenCloseButton"; }

    void showOpen();
    void showClosed();
    const string& currentTextureKey() const { return currentKey_; }

private:
    void show(const string& fileName);

    string currentKey_;
    string openFileName_;
    string closedFileName_;
};
