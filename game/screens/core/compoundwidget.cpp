/*
 * Hands either a navigator or a parent handler to GuiCompoundKeyHandler, leaving key handling to
 * derived classes.
 */
#include "game/screens/core/compoundwidget.hpp"

VLGuiCompoundWidget::VLGuiCompoundWidget(GuiKeyHandlerNavigator* pNavigator) : GuiCompoundKeyHandler(pNavigator) {}

VLGuiCompoundWidget::VLGuiCompoundWidget(GuiCompoundKeyHandler* pParent) : GuiCompoundKeyHandler(pParent) {}

VLGuiCompoundWidget::~VLGuiCompoundWidget() = default;
