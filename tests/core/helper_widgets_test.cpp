// Helper's operations on toolkit widgets: greying labels, enabling buttons and toggles,
// focusing an input, flipping images, and its lookups in the interface's text tables.
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/Helper.h"
#include "core/TextThemeController.h"
#include "engine/render/Image.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "tests/engine/ui/UiScene.h"

using engine::GameObject;
using engine::ui::Label;

namespace {

// An arbitrary colour unlike the disabled theme colour and the zero colour, so a restored label
// can be told from a grey one or a cleared one.
const glm::vec4 kOwn{0.1f, 0.2f, 0.3f, 1.0f};
const glm::vec4 kIcon{0.9f, 0.8f, 0.7f, 1.0f};
const glm::vec4 kIconDisabled{0.2f, 0.2f, 0.2f, 1.0f};

glm::vec4 Theme(TextColorTheme t) { return TextThemeController::GetColorTheme(t); }

class Widgets : public ::testing::Test {
protected:
    uitest::UiScene ui;

    // The label gets its own colour before any theme is attached. A plain label, one with a named
    // theme and one with Custom therefore start from the same colour, and differences that appear
    // later come from the theme.
    Label* MakeLabel(const char* name, GameObject* parent, std::optional<TextColorTheme> theme = std::nullopt) {
        Label* l = ui.Widget<Label>(name, {}, {100, 30}, 0, false, parent);
        l->SetColor(kOwn);
        if (theme) l->GetGameObject()->AddComponent<TextThemeController>()->SetTextColorTheme(*theme);
        return l;
    }
};

}  // namespace

// Greying stores the current colour in SavedColor and applies the disabled one. Enabling brings
// plain and Custom labels back from the saved colour, while a label with a named theme takes that
// theme's colour.
TEST_F(Widgets, LabelsBelowTheRootGreyAndComeBackByTheirKind) {
    GameObject* root = ui.Object("Row");
    Label* plain = MakeLabel("Plain", root);
    Label* themed = MakeLabel("Themed", root, TextColorTheme::Gold);
    Label* custom = MakeLabel("Custom", root, TextColorTheme::Custom);
    GameObject* hidden = ui.Object("Hidden", root);
    Label* inactive = MakeLabel("Inactive", hidden);
    hidden->SetActive(false);
    // Has no parent, so it shows that the change stays within the given root.
    Label* outside = MakeLabel("Outside", nullptr);
    ui.tw.RunFrames(1);
    // Read after a frame has run, so that the theme controller has started and the colour is the
    // one greying will save.
    glm::vec4 themedStart = themed->Color();

    Helper::SetEnabledLbl(root, false);
    for (Label* l : {plain, themed, custom, inactive}) {
        EXPECT_EQ(l->Color(), Theme(TextColorTheme::DisableButton)) << l->GetGameObject()->Name();
    }
    EXPECT_EQ(plain->SavedColor(), kOwn);
    EXPECT_EQ(themed->SavedColor(), themedStart);
    EXPECT_EQ(outside->Color(), kOwn);

    Helper::SetEnabledLbl(root, false);  // twice: the real colour is still kept
    EXPECT_EQ(plain->SavedColor(), kOwn);

    Helper::SetEnabledLbl(root, true);
    EXPECT_EQ(plain->Color(), kOwn);
    EXPECT_EQ(themed->Color(), Theme(TextColorTheme::Gold));
    EXPECT_EQ(custom->Color(), kOwn);  // Custom is no theme: its own colour comes back
    EXPECT_EQ(inactive->Color(), kOwn);
    // Zero in SavedColor means that nothing is saved. It has to be cleared on enabling, or a later
    // greying could take the old value for a current one.
    for (Label* l : {plain, themed, custom, inactive}) EXPECT_EQ(l->SavedColor(), Constants::zeroColor);
}

TEST_F(Widgets, EnablingALabelThatWasNeverGreyedKeepsItsColour) {
    GameObject* root = ui.Object("Row");
    Label* plain = MakeLabel("Plain", root);
    // Nothing was saved, so SavedColor is still zero. Restoring it blindly would make the label
    // fully transparent.
    Helper::SetEnabledLbl(root, true);
    EXPECT_EQ(plain->Color(), kOwn);
    Helper::SetEnabledLbl(nullptr, false);  // nothing to do, nothing breaks
}

// The enabled state decides whether any work is done; the last argument decides only about the
// labels. State colours, such as the icon's, follow the button in both cases.
TEST_F(Widgets, ButtonsSwitchTheirLabelsAndStateColoursOnlyOnAChange) {
    struct Case {
        const char* name;
        bool processChildLbl;
        glm::vec4 captionWhenDisabled;
    } cases[] = {
        {"with labels", true, Theme(TextColorTheme::DisableButton)},
        {"without labels", false, kOwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* body = ui.Widget<engine::ui::Sprite>(c.name, {}, {120, 40}, 0, true);
        auto* button = body->GetGameObject()->AddComponent<engine::ui::Button>();
        Label* caption = MakeLabel("Caption", body->GetGameObject());
        auto* icon = ui.Widget<engine::ui::Sprite>("Icon", {}, {20, 20}, 0, false, body->GetGameObject());
        icon->SetColor(kIcon);
        auto* tint = icon->GetGameObject()->AddComponent<engine::ui::ButtonColor>();
        ui.tw.RunFrames(1);
        // After its start: the button colour fills the states it was not given when it starts.
        tint->SetStateColor(engine::ui::Button::State::Disabled, kIconDisabled);

        Helper::SetEnableBtn(body->GetGameObject(), false, c.processChildLbl);
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_EQ(caption->Color(), c.captionWhenDisabled);
        EXPECT_EQ(icon->Color(), kIconDisabled);

        // Already disabled: nothing happens, not even to a label recoloured meanwhile.
        caption->SetColor(kOwn);
        // Label processing is requested here even in the case that otherwise leaves labels alone,
        // so the untouched caption can only be due to the unchanged state.
        Helper::SetEnableBtn(button, false, true);
        EXPECT_EQ(caption->Color(), kOwn);

        // Puts back the colour the caption had while disabled, undoing the recolouring above, so
        // that enabling starts from the ordinary disabled state.
        caption->SetColor(c.captionWhenDisabled);
        Helper::SetEnableBtn(button, true, c.processChildLbl);
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_EQ(caption->Color(), kOwn);
        EXPECT_EQ(icon->Color(), kIcon);
    }
    GameObject* noButton = ui.Object("NoButton");
    Helper::SetEnableBtn(noButton, false);
    // The casts choose between the two overloads, as a bare nullptr would fit either. Null is
    // accepted by both, and so is an object without a button.
    Helper::SetEnableBtn(static_cast<GameObject*>(nullptr), false);
    Helper::SetEnableBtn(static_cast<engine::ui::Button*>(nullptr), false);
}

TEST_F(Widgets, TogglesGreyTheirLabelsOnAChangeOnly) {
    auto* body = ui.Widget<engine::ui::Sprite>("Sound", {}, {40, 40}, 0, true);
    auto* toggle = body->GetGameObject()->AddComponent<engine::ui::Toggle>();
    Label* caption = MakeLabel("Caption", body->GetGameObject());
    ui.tw.RunFrames(1);

    Helper::SetEnableChk(toggle, true);  // already enabled
    // No saved colour means that no greying took place: the toggle was already enabled and the
    // call returned without touching the label.
    EXPECT_EQ(caption->SavedColor(), Constants::zeroColor);
    Helper::SetEnableChk(toggle, false);
    EXPECT_FALSE(toggle->IsEnabled());
    EXPECT_EQ(caption->Color(), Theme(TextColorTheme::DisableButton));
    Helper::SetEnableChk(toggle, true);
    EXPECT_TRUE(toggle->IsEnabled());
    EXPECT_EQ(caption->Color(), kOwn);
    Helper::SetEnableChk(nullptr, false);
}

TEST_F(Widgets, FocusInputMovesTheCaretOneRightOfTheSelectionAFrameLater) {
    struct Case {
        const char* text;
        int caretAfterFocus;  // where the player put it in the focusing frame; -1 leaves it
        int caretAfterFrame;
    } cases[] = {
        {"abcd", 1, 2},
        {"abcd", -1, 4},  // the focus puts it at the end; it stays there
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* body = ui.Widget<engine::ui::Sprite>("Field", {}, {200, 40}, 0, true);
        Label* text = ui.Widget<Label>("Text", {}, {200, 40}, 1, false, body->GetGameObject());
        body->GetGameObject()->SetActive(false);
        // Added while the object is off, so it wakes when the object is switched on. The label
        // child already exists by then, which the check on GetLabel relies on.
        auto* input = body->GetGameObject()->AddComponent<engine::ui::TextInput>();
        body->GetGameObject()->SetActive(true);
        ASSERT_EQ(input->GetLabel(), text);
        input->SetValue(c.text);
        ui.tw.RunFrames(1);

        Helper::focusInput(input);
        EXPECT_TRUE(input->IsFocused());
        // Moves the caret after the focus but within the same frame. The helper's step to the
        // right comes a frame later and starts from here, so 1 becomes 2.
        if (c.caretAfterFocus >= 0) input->SetCaretPosition(c.caretAfterFocus);
        ui.tw.RunFrames(1);
        EXPECT_EQ(input->CaretPosition(), c.caretAfterFrame);
        EXPECT_EQ(input->SelectionStart(), input->SelectionEnd());
        ui.tw.RunFrames(2);  // once only
        EXPECT_EQ(input->CaretPosition(), c.caretAfterFrame);
        // Releases the focus so that the next case begins with no other field holding it.
        input->Unfocus();
    }
    Helper::focusInput(nullptr);
}

TEST(FlipTexture, RowsSwapTheMiddleRowStaysAndSharedImagesAreLeftAlone) {
    // Each pixel stores its index in the red channel, so the first red byte of a row tells which
    // row it was: in a 2x3 image the rows begin with 0, 2 and 4.
    auto image = [](int w, int h) {
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {static_cast<uint8_t>(i), 0, 0, 255});
        return engine::render::Image(w, h, px);
    };
    auto rows = [](const engine::render::Image& img) {
        std::vector<int> firstPixelOfRow;
        // Pixels take four bytes each, so row r begins at r times the width times 4.
        for (int r = 0; r < img.Height(); ++r) firstPixelOfRow.push_back(img.Pixels()[static_cast<size_t>(r * img.Width() * 4)]);
        return firstPixelOfRow;
    };
    struct Case {
        int w, h;
        std::vector<int> rows;
    } cases[] = {{2, 3, {4, 2, 0}}, {3, 2, {3, 0}}, {4, 1, {0}}};
    for (const auto& c : cases) {
        engine::render::Image img = image(c.w, c.h);
        EXPECT_EQ(rows(Helper::FlipTextureVertically(img)), c.rows) << c.w << "x" << c.h;
    }

    uitest::UiScene ui;
    // Both widgets hold the same image. Flipping through one must give it a flipped image of its
    // own, or the other widget would turn over as well.
    auto shared = std::make_shared<engine::render::Image>(image(2, 3));
    auto* a = ui.Widget<engine::ui::Texture>("A", {}, {2, 3});
    auto* b = ui.Widget<engine::ui::Texture>("B", {}, {2, 3});
    a->SetImage(shared);
    b->SetImage(shared);
    EXPECT_EQ(Helper::FlipTextureVertically(a), a);
    EXPECT_EQ(rows(*a->GetImage()), (std::vector<int>{4, 2, 0}));
    EXPECT_EQ(rows(*b->GetImage()), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(Helper::FlipTextureVertically(static_cast<engine::ui::Texture*>(nullptr)), nullptr);
}

TEST(HelperLocalization, ReadsTheInterfaceTablesAndAnswersMissingKeysQuietly) {
    engine::log::SetEchoToStderr(false);
    // The tables are shared by the whole process, so whatever earlier tests loaded is removed
    // first.
    engine::ui::Localization::Clear();
    ASSERT_TRUE(engine::ui::Localization::LoadCsv(
        "KEY,English,Russian\nDayShort,d,д\nPlatformLoginName_Steam,Steam account,Steam\n", "test"));
    // Capturing starts after the table is loaded, so the later count of zero entries covers just
    // the lookups, including those for missing keys.
    engine::testing::LogCapture log;
    EXPECT_EQ(Helper::Localize("DayShort"), "d");
    EXPECT_EQ(Helper::Localize("NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(Helper::AccountSourceName(AccountSource::Steam), "Steam account");
    // The table has no entry for Apple, so the built-in name is used.
    EXPECT_EQ(Helper::AccountSourceName(AccountSource::Apple), "Apple");
    float step = 0;
    EXPECT_EQ(Helper::GetTimeLabel(step, 90000, Helper::DayTimeFormat::Days), "2 d");
    EXPECT_EQ(log.Entries().size(), 0u);
    ASSERT_TRUE(engine::ui::Localization::SetLanguage("Russian"));
    EXPECT_EQ(Helper::Localize("DayShort"), "д");
}
