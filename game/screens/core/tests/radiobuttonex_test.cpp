// Extended radio buttons on the screen: the face follows selection and ghosting and is loaded
// only when its stem changes; the pointer gives a button the focus, whose model shows as the
// group's mode says; the chat and disposition buttons' tooltip texts; the tooltips the pointer
// brings, none for a plain button, and a button that goes while its tooltip shows.

#include "game/screens/core/chatradiobutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dispositionradiobutton.hpp"
#include "game/screens/core/radiobuttonex.hpp"
#include "game/screens/core/radiobuttongroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/tooltip.hpp"

#include "base/usererror.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/compoundkeyhandler.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "network/network.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/materialvec.hpp"
#include "render/meshinstance.hpp"
#include "world/entity.hpp"
#include "world/physicalobject.hpp"

#include "libdev/network/tests/pump.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

using widgettest::Rgb;
using widgettest::rgb;
using widgettest::within;

// The faces and the focus ring, through 16-bit textures, and the dialog's white.
constexpr Rgb OFF{64, 64, 64}, ON{32, 192, 64}, GHOST{192, 160, 224}, RING{255, 224, 32}, WHITE{255, 255, 255};


// The screen point of a Widget_Test radio item: dialog (x, y) is screen (x, 480 - y).
struct Spot
{
    std::uint32_t x, y;
};
Spot faceOf(const VLGuiRadioButtonEx& button)
{
    const MexPoint3d at = button.selectionModel().localTransform().position();
    return {std::uint32_t(at.y()), std::uint32_t(480 - at.z())};
}
// A point of the focus ring, 14 pixels left of the face's centre.
Spot ringOf(const VLGuiRadioButtonEx& button)
{
    const Spot face = faceOf(button);
    return {face.x - 14, face.y};
}

// The selection model's level-0 override materials: a new set each time a face is put on it.
const RenMaterialVec* facesOf(const VLGuiRadioButtonEx& button)
{
    const RenMeshInstance& instance = button.selectionModel().physicalObject()->meshInstance(0);
    return instance.materialOverride().isSet() ? &*instance.materialOverride() : nullptr;
}
// A player's row of the diplomacy screen: one control of four buttons.
class PlayerRow : public GuiCompoundKeyHandler
{
public:
    using GuiCompoundKeyHandler::GuiCompoundKeyHandler;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
};
} // namespace

TEST(VLGuiRadioButtonEx, TheFaceFollowsSelectionAndGhostingAndIsLoadedOnlyWhenItsStemChanges)
{
    screentest::runScreen([](ScreenApp& app) {
        // Two buttons at (300, 240) and (340, 240): one whose selected face is its unselected one in
        // capitals, one whose selected face has no extension.
        const auto item = [](const char* tag, int x, const char* unselected, const char* selected, const char* key) {
            return std::string("    item ") + tag + "\n    {\n        position " + std::to_string(x) +
                   " 240\n        depth 4\n        SelectionModel radio\n        FocusModel radio_focus\n"
                   "        Focus_Model_Relative_Depth 0.5\n        Unselected_Texture " + unselected +
                   "\n        Selected_Texture " + selected + "\n        Ghosted_Texture radio_ghost_b.tga\n"
                   "        Texture_Override_Key " + key + "\n    }\n";
        };
        screentest::readDialogs("dialog Faces\n{\n    texture_group permanent\n    model_file models/gui/widgets.lod\n" +
                                item("Shouting", 300, "radio_on_b.tga", "RADIO_ON_B.TGA", "radio_off_b") +
                                item("Bare", 340, "radio_off_b.tga", "radio_on_b", "radio_off_b") + "}\n");
        VLGuiDialogScaffold scaffold(widgets(), true);
        VLGuiRadioButtonGroup group(scaffold, 0);
        const auto make = [&](const VLGuiDialogData& dialog, const char* tag) {
            return std::make_unique<VLGuiRadioButtonEx>(dialog.itemData(tag), dialog, scaffold.root(),
                                                        scaffold.commandGroup(), &group, &scaffold.navigator());
        };
        std::unique_ptr<VLGuiRadioButtonEx> button = make(widgets(), "Disposition_Party_Member");
        std::unique_ptr<VLGuiRadioButtonEx> other = make(widgets(), "Disposition_Ally");
        EXPECT_EQ(std::string(button->textureKey().c_str()), "radio_off_b") << "the key's own face: nothing loaded";
        EXPECT_EQ(button->toolTipText(), string()) << "a plain button has no tooltip text";

        struct Step
        {
            const char* what;
            std::function<void()> act;
            Rgb face;
            const char* key;
            bool loads;
        };
        const Step steps[] = {
            {"built", [] {}, OFF, "radio_off_b", false},
            {"selected", [&] { group.select(button.get()); }, ON, "radio_on_b", true},
            {"selected and ghosted", [&] { button->setGhosted(true); }, ON, "radio_on_b", false},
            {"ghosted", [&] { group.select(other.get()); }, GHOST, "radio_ghost_b", true},
            {"ghosted again", [&] { button->setGhosted(true); }, GHOST, "radio_ghost_b", false},
            {"neither", [&] { button->setGhosted(false); }, OFF, "radio_off_b", true},
            {"selected once more", [&] { group.select(button.get()); }, ON, "radio_on_b", true},
        };
        int number = 0;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            const RenMaterialVec* pBefore = facesOf(*button);
            step.act();
            EXPECT_EQ(std::string(button->textureKey().c_str()), step.key);
            EXPECT_EQ(facesOf(*button) != pBefore, step.loads);
            app.frames(2);
            const rentest::Frame frame = screentest::picture("radio_face_" + std::to_string(++number));
            const Spot face = faceOf(*button);
            EXPECT_TRUE(within(frame.at(face.x, face.y), step.face)) << rgb(frame.at(face.x, face.y));
        }

        // Selecting a button whose selected face has the current stem, in any case, loads nothing.
        const VLGuiDialogData& faces = VLGuiDialogDataRepository::instance().dialogData("Faces");
        std::unique_ptr<VLGuiRadioButtonEx> shouting = make(faces, "Shouting");
        const RenMaterialVec* pShouting = facesOf(*shouting);
        EXPECT_NE(pShouting, nullptr) << "its unselected face put on";
        EXPECT_EQ(std::string(shouting->textureKey().c_str()), "radio_on_b");
        group.select(shouting.get());
        EXPECT_TRUE(shouting->isSelected());
        EXPECT_EQ(facesOf(*shouting), pShouting);
        EXPECT_EQ(std::string(shouting->textureKey().c_str()), "radio_on_b");
        // A face without "." is its own stem.
        std::unique_ptr<VLGuiRadioButtonEx> bare = make(faces, "Bare");
        group.select(bare.get());
        EXPECT_EQ(std::string(bare->textureKey().c_str()), "radio_on_b");
        app.frames(2);
        const rentest::Frame frame = screentest::picture("radio_faces_by_stem");
        EXPECT_TRUE(within(frame.at(300, 240), ON)) << rgb(frame.at(300, 240));
    });
}

TEST(VLGuiRadioButtonEx, ThePointerGivesTheFocusWhoseModelShowsOnlySelectedUnlessTheGroupLetsAClickDeselect)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        for (const int mode : {0, 1})
        {
            SCOPED_TRACE("mode " + std::to_string(mode));
            VLGuiRadioButtonGroup group(scaffold, mode);
            // Each mode's buttons of their own, so that no click makes a double click.
            const char* const tags[2][2] = {{"Disposition_Party_Member", "Disposition_Ally"},
                                            {"Disposition_Neutral", "Disposition_Enemy"}};
            std::unique_ptr<VLGuiRadioButtonEx> buttons[2];
            for (int i = 0; i < 2; ++i)
                buttons[i] = std::make_unique<VLGuiRadioButtonEx>(widgets().itemData(tags[mode][i]), widgets(),
                                                                  scaffold.root(), scaffold.commandGroup(), &group,
                                                                  &scaffold.navigator());
            VLGuiRadioButtonEx& first = *buttons[0];
            const Spot face = faceOf(first), ring = ringOf(first);

            // Pointed at, unselected: the focus, and its ring only in mode 1.
            app.moveMouse(int(face.x), int(face.y));
            app.frames(3);
            const rentest::Frame hovered = screentest::picture("radio_pointed_mode_" + std::to_string(mode));
            EXPECT_TRUE(first.hasFocus());
            EXPECT_FALSE(first.isSelected());
            EXPECT_EQ(first.focusModel().visible(), mode == 1);
            EXPECT_EQ(within(hovered.at(ring.x, ring.y), RING), mode == 1) << rgb(hovered.at(ring.x, ring.y));

            // Clicked: selected, focused, ringed in both modes.
            app.mouseButton(SDL_BUTTON_LEFT, true);
            app.mouseButton(SDL_BUTTON_LEFT, false);
            app.frames(2);
            const rentest::Frame clicked = screentest::picture("radio_clicked_mode_" + std::to_string(mode));
            EXPECT_TRUE(first.isSelected());
            EXPECT_TRUE(first.focusModel().visible());
            EXPECT_TRUE(within(clicked.at(ring.x, ring.y), RING)) << rgb(clicked.at(ring.x, ring.y));
            // Above and left of the pointer's tip.
            EXPECT_TRUE(within(clicked.at(face.x - 6, face.y - 6), ON)) << rgb(clicked.at(face.x - 6, face.y - 6));

            // The pointer on the second takes the focus from the first.
            const Spot second = faceOf(*buttons[1]);
            app.moveMouse(int(second.x), int(second.y));
            app.frames(3);
            const rentest::Frame moved = screentest::picture("radio_moved_mode_" + std::to_string(mode));
            EXPECT_TRUE(buttons[1]->hasFocus());
            EXPECT_FALSE(first.focusModel().visible());
            EXPECT_TRUE(within(moved.at(ring.x, ring.y), WHITE)) << rgb(moved.at(ring.x, ring.y));
            app.moveMouse(600, 460);
            app.frames(2);
        }
    });
}

TEST(VLGuiRadioButtonEx, ChatAndDispositionTooltipsNameTheSessionsPlayerAndTheDispositionByTheStates)
{
    screentest::runScreen([](ScreenApp&) {
        NetNetwork& net = nettest::network();
        ASSERT_EQ(net.initialiseConnection(), NetError::OK);
        // A name that reads as markup: the texts hold it as a plain part, shown as the session has it.
        ASSERT_EQ(net.createGame(string("Diplomacy"), string("<colour:red>Ann")), NetError::OK);
        const std::uint32_t ann = net.localPlayerId();
        ASSERT_EQ(std::string(net.playerName(ann).c_str()), "<colour:red>Ann");
        const std::string name = "\x0e<colour:red>Ann\x0f";

        VLGuiDialogScaffold scaffold(widgets(), true);
        VLGuiRadioButtonGroup chatGroup(scaffold, 1);
        VLGuiChatRadioButton chat(widgets().itemData("Chat_Button"), widgets(), scaffold.root(),
                                  scaffold.commandGroup(), &chatGroup, &scaffold.navigator());
        chat.setPlayerId(ann);
        EXPECT_EQ(std::string(chat.toolTipText().c_str()),
                  "You do not receive the chat of " + name + ": click to receive it.");
        chatGroup.select(&chat);
        EXPECT_EQ(std::string(chat.toolTipText().c_str()), "You receive the chat of " + name + ": click to stop it.");

        // The table: (ghosted, remembered ghosted, selected, remembered selected) to the message
        // and the name's table, for each disposition; "any" rows twice.
        struct Row
        {
            bool g, g0, s, s0;
            std::uint32_t message; // 0: 10422 for the neutral button, else 10421
            char table;
        };
        const Row rows[] = {
            {true, true, true, true, 10423, 'B'},    {true, true, true, false, 10425, 'C'},
            {true, true, false, true, 10431, 'A'},   {true, true, false, false, 10426, 'C'},
            {true, false, true, true, 10427, 'C'},   {true, false, true, false, 10425, 'C'},
            {true, false, false, true, 10428, 'C'},  {true, false, false, false, 10428, 'C'},
            {false, true, true, true, 10429, 'C'},   {false, true, true, false, 10429, 'C'},
            {false, true, false, true, 10432, 'C'},  {false, true, false, false, 0, 'A'},
            {false, false, true, true, 10430, 'B'},  {false, false, true, false, 10430, 'B'},
            {false, false, false, true, 0, 'A'},     {false, false, false, false, 0, 'A'},
        };
        const std::map<char, std::array<std::uint32_t, 4>> tables = {
            {'A', {10436, 10435, 10434, 10433}}, {'B', {10444, 10443, 10442, 10441}}, {'C', {10440, 10439, 10438, 10437}}};
        for (const Row& row : rows)
            for (std::int32_t d = 0; d < 4; ++d)
            {
                const VLGuiDispositionRadioButton::ToolTipIds ids =
                    VLGuiDispositionRadioButton::toolTipIds(row.g, row.g0, row.s, row.s0, d);
                const std::uint32_t message = row.message != 0 ? row.message : d == 1 ? 10422 : 10421;
                EXPECT_EQ(ids.message, message) << row.g << row.g0 << row.s << row.s0 << " d " << d;
                EXPECT_EQ(ids.name, tables.at(row.table)[std::size_t(d)]) << row.g << row.g0 << row.s << row.s0 << " d " << d;
            }

        // Through a row of the screen: the four buttons of one compound, remembered when the row
        // got its first record, then the choices and the scenario's record changing.
        VLGuiRadioButtonGroup row(scaffold, 0);
        PlayerRow compound(&scaffold.navigator());
        std::unique_ptr<VLGuiDispositionRadioButton> buttons[4];
        const char* const tags[4] = {"Disposition_Enemy", "Disposition_Neutral", "Disposition_Ally",
                                     "Disposition_Party_Member"};
        for (std::int32_t d = 0; d < 4; ++d)
        {
            buttons[d] = std::make_unique<VLGuiDispositionRadioButton>(widgets().itemData(tags[d]), widgets(),
                                                                        scaffold.root(), scaffold.commandGroup(),
                                                                        &row, &compound, d);
            buttons[d]->setPlayerId(ann);
        }
        VLGuiDispositionRadioButton& neutral = *buttons[1];
        VLGuiDispositionRadioButton& ally = *buttons[2];
        const auto text = [](const VLGuiDispositionRadioButton& button) {
            return std::string(button.toolTipText().c_str());
        };
        EXPECT_EQ(text(neutral), "Click to be neutral towards " + name + ".") << "(no, no, no, any) with d 1: 10422, A's 10435";
        EXPECT_EQ(text(ally), "Click to make " + name + " an ally.");
        // Allies at the first record, by the choice and the scenario alike.
        row.select(&ally);
        ally.setGhosted(true);
        for (auto& button : buttons)
            button->rememberState();
        EXPECT_EQ(text(ally), name + " is your ally, as agreed at the start.") << "(yes, yes, yes, yes): 10423, 10441";
        EXPECT_EQ(text(neutral), "Click to be neutral towards " + name + ".");
        // The player chooses neutral; the scenario still records allies.
        row.select(&neutral);
        EXPECT_EQ(text(ally), name + " is still an ally; click to keep it so.") << "(yes, yes, no, yes): 10431, A";
        EXPECT_EQ(text(neutral), "You chose to make " + name + " neutral towards you; it is not so yet.")
            << "(no, no, yes, any): 10430, B";
        // The scenario follows.
        ally.setGhosted(false);
        neutral.setGhosted(true);
        EXPECT_EQ(text(ally), name + " is no longer allied.")
            << "(no, yes, no, yes): 10432, C";
        EXPECT_EQ(text(neutral), "You chose to make " + name + " unaligned, and so it is.")
            << "(yes, no, yes, no): 10425, C";
        net.closeSession();
    });
}

namespace
{
// The tooltip board above a button and 220 pixels toward the screen's middle: the top rows of its
// border at 48 to 56 pixels above the button's point (the text's top at 44, four pixels of plate
// above it).
bool boardShowsAbove(const VLGuiRadioButtonEx& button, const std::string& picture)
{
    const Spot face = faceOf(button);
    return widgettest::within(screentest::picture(picture).at(face.x - 220, face.y - 52), 200, 190, 150, 6);
}
} // namespace

TEST(VLGuiRadioButtonEx, ThePointerBringsTheTooltipOfItsTextNoneForAPlainButtonAndAButtonThatGoesLetsGoOfIt)
{
    screentest::runScreen([](ScreenApp& app) {
        NetNetwork& net = nettest::network();
        ASSERT_EQ(net.initialiseConnection(), NetError::OK);
        // The picture shows the name as the session has it, markup and all.
        ASSERT_EQ(net.createGame(string("Diplomacy"), string("<colour:red>Ann")), NetError::OK);
        widgettest::TestClockInput input;
        widgettest::TestClock& clock = input.clock;
        screentest::readDialogs("dialog Mute\n{\n    texture_group permanent\n    model_file models/gui/widgets.lod\n"
                                "    item Chat\n    {\n        position 320 240\n        SelectionModel radio\n"
                                "        FocusModel radio_focus\n        Focus_Model_Relative_Depth 0.5\n"
                                "        Unselected_Texture radio_off_b.tga\n        Selected_Texture radio_on_b.tga\n"
                                "        Ghosted_Texture radio_ghost_b.tga\n        Texture_Override_Key radio_off_b\n"
                                "    }\n}\n");
        VLGuiDialogScaffold scaffold(widgets(), true);
        VLGuiRadioButtonGroup group(scaffold, 1);
        const auto rest = [&](const VLGuiRadioButtonEx& button) {
            const Spot face = faceOf(button);
            app.moveMouse(int(face.x), int(face.y));
            app.frames(2);
            clock.now += 0.5;
            app.frames(2);
        };

        // A plain button: none, however long the pointer rests.
        VLGuiRadioButtonEx plain(widgets().itemData("Disposition_Party_Member"), widgets(), scaffold.root(),
                                 scaffold.commandGroup(), &group, &scaffold.navigator());
        rest(plain);
        EXPECT_FALSE(boardShowsAbove(plain, "radio_plain_rests"));
        EXPECT_FALSE(plain.toolTip().isSet());

        // The chat button: its text on the board of "Tooltip_Data", beside its selection model.
        auto* pChat = new VLGuiChatRadioButton(widgets().itemData("Chat_Button"), widgets(), scaffold.root(),
                                               scaffold.commandGroup(), &group, &scaffold.navigator());
        pChat->setPlayerId(net.localPlayerId());
        rest(*pChat);
        EXPECT_TRUE(boardShowsAbove(*pChat, "radio_chat_tooltip"));
        app.moveMouse(300, 300);
        app.frames(2);
        EXPECT_FALSE(boardShowsAbove(*pChat, "radio_chat_tooltip_gone"));
        {
            const CtlCountedPtr<GuiToolTip> toolTip = pChat->toolTip();
            ASSERT_TRUE(toolTip.isSet());
            const auto& board = dynamic_cast<const VLGuiToolTip&>(*toolTip);
            EXPECT_EQ(board.text(), pChat->toolTipText());
            EXPECT_EQ(board.pParent(), &pChat->selectionModel());
        }

        // Gone while its tooltip shows: the tooltip goes first, and the screen goes on.
        rest(*pChat);
        EXPECT_TRUE(boardShowsAbove(*pChat, "radio_chat_tooltip_again"));
        const Spot chatFace = faceOf(*pChat);
        delete pChat;
        app.frames(2);
        const rentest::Frame gone = screentest::picture("radio_chat_gone");
        EXPECT_FALSE(widgettest::within(gone.at(chatFace.x - 220, chatFace.y - 48), 200, 190, 150, 6));
        clock.now += 0.5;
        app.frames(2);

        // Without "Tooltip_Data": no tooltip, one warning however often it is asked.
        std::ostringstream errors;
        BaseUserError::instance().setStream(&errors);
        const VLGuiDialogData& mute = VLGuiDialogDataRepository::instance().dialogData("Mute");
        VLGuiChatRadioButton silent(mute.itemData("Chat"), mute, scaffold.root(), scaffold.commandGroup(), &group,
                                    &scaffold.navigator());
        EXPECT_FALSE(silent.toolTip().isSet());
        EXPECT_FALSE(silent.toolTip().isSet());
        BaseUserError::instance().setStream(nullptr);
        const std::string warning = "The item 'chat' of the dialog 'mute' lacks the property Tooltip_Data";
        const std::size_t first = errors.str().find(warning);
        EXPECT_NE(first, std::string::npos) << errors.str();
        EXPECT_EQ(errors.str().find(warning, first + 1), std::string::npos) << errors.str();
        net.closeSession();
    });
}
