// Buttons, toggles, text inputs, bars, scroll views, grids, pop-up lists and the tooltip.
#include <gtest/gtest.h>

#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Tooltip.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;
using engine::KeyCode;

namespace {

// Each test builds a small scene with UiScene, attaches the controls under test to sprites and
// labels, then drives them through the test world's mouse and keyboard and checks state, colours,
// positions and emitted events. Input takes effect as frames run, so the steps follow the pattern
// of queueing input, running frames and then checking. Controls report through signals such as
// Clicked, Changed and Submitted, which the tests collect in local counters and vectors to pin the
// number and order of events as well as the final value. InputTest and ScrollTest share fixtures
// because their scenes take more setup.
TEST(ButtonTest, ClicksReachListenersOnlyWhileEnabledAndStatesColourTheTarget) {
    uitest::UiScene s;
    auto* bg = s.Widget<Sprite>("Ok", {0, 0}, {120, 40}, 0, true);
    bg->SetColor({0.5f, 0.5f, 1.f, 1.f});
    // The caption is a child of the button's object and has no collider, so the pointer meets only
    // the background. Its ButtonColor has no button of its own and takes its state from the one on
    // the parent, which the disabled check further down relies on.
    auto* label = s.Widget<Label>("Caption", {0, 0}, {100, 30}, 1, false, bg->GetGameObject());
    auto* caption = label->GetGameObject()->AddComponent<ButtonColor>();
    caption->SetStateColor(Button::State::Disabled, {0.3f, 0.3f, 0.3f, 1.f});
    auto* button = bg->GetGameObject()->AddComponent<Button>();
    button->SetStateColor(Button::State::Pressed, {1, 0, 0, 1});
    int clicks = 0;
    std::string who;
    button->Clicked.Connect([&] {
        ++clicks;
        // Button::Current() names the sender only while Clicked is being delivered. A listener
        // must read it inside the callback, since it is null again once the click is over, as
        // checked below.
        who = Button::Current()->GetGameObject()->Name();
    });
    s.tw.RunFrames(1);
    // The colour the sprite had when the Button was added serves as its normal colour, so merely
    // attaching a Button must not tint the widget.
    EXPECT_EQ(bg->Color(), glm::vec4(0.5f, 0.5f, 1.f, 1.f));
    s.tw.Hover("Ok");
    EXPECT_EQ(button->GetState(), Button::State::Hover);
    EXPECT_GT(bg->Color().r, 0.5f);  // hover brightens by default
    s.tw.MouseButton(0, true);
    s.tw.RunFrames(1);
    EXPECT_EQ(bg->Color(), glm::vec4(1, 0, 0, 1));
    s.tw.MouseButton(0, false);
    s.tw.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(who, "Ok");
    EXPECT_EQ(Button::Current(), nullptr);

    button->SetIsEnabled(false);
    EXPECT_EQ(button->GetState(), Button::State::Disabled);
    EXPECT_EQ(label->Color(), glm::vec4(0.3f, 0.3f, 0.3f, 1.f));
    s.tw.Click("Ok");
    // Selecting by hand makes the disabled button the target of the submit key, so neither the
    // pointer nor Return may raise the count. The selection outlives the re-enabling, which is why
    // the second Return needs no new selection.
    EventSystem::SetSelected(bg->GetGameObject());
    s.tw.PressKey(KeyCode::Return);
    EXPECT_EQ(clicks, 1);
    button->SetIsEnabled(true);
    s.tw.PressKey(KeyCode::Return);  // the submit key clicks the selected button
    EXPECT_EQ(clicks, 2);
}

TEST(ToggleTest, GroupsKeepOneOnUnlessNoneIsAllowed) {
    uitest::UiScene s;
    std::vector<Toggle*> t;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* w = s.Widget<Sprite>("T" + std::to_string(i), {i * 100.f, 0}, {60, 60}, 0, true);
        auto* check = s.Widget<Sprite>("Check", {}, {30, 30}, 1, false, w->GetGameObject());
        auto* toggle = w->GetGameObject()->AddComponent<Toggle>();
        toggle->SetGroup(7);
        // The index is captured by value because the loop variable is gone when the signal fires.
        // The vector t is captured by reference because this toggle is pushed only after the
        // connection is made.
        toggle->Changed.Connect([&, i](bool on) {
            changes.push_back("T" + std::to_string(i) + (on ? "+" : "-"));
            EXPECT_EQ(Toggle::CurrentToggle(), t[i]);
        });
        (void)check;
        t.push_back(toggle);
    }
    s.tw.Click("T0");
    s.tw.Click("T2");
    s.tw.Click("T2");  // the one that is on stays on
    // Clicking T2 turns T0 off before T2 reports on, so a listener sees the old choice leave
    // first. The third click adds no entry, because the last toggle that is on in a group refuses
    // to go off.
    EXPECT_EQ(changes, (std::vector<std::string>{"T0+", "T0-", "T2+"}));
    EXPECT_EQ(Toggle::ActiveOf(7), t[2]);
    // The option is set on the toggle that is on, and that is enough for a click to switch it off
    // and leave group 7 with no active member.
    t[2]->SetOptionCanBeNone(true);
    s.tw.Click("T2");
    EXPECT_EQ(Toggle::ActiveOf(7), nullptr);
    // A toggle outside any group just flips.
    t[1]->SetGroup(0);
    s.tw.Click("T1");
    s.tw.Click("T1");
    // Group 0 means no group. T1 starts off, so the two clicks give T1+ and then T1-, and no other
    // toggle takes part.
    EXPECT_EQ(changes.back(), "T1-");
}

// Two single-line inputs stacked 60 units apart. Input0 carries the placeholder and the recording
// listeners; Input1 has neither, which leaves it free for the validation cases and as the other
// stop for Tab.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            auto* bg = s.Widget<Sprite>("Input" + std::to_string(i), {0, i * -60.f}, {300, 40}, 0, true);
            s.Widget<Label>("Text", {0, 0}, {280, 30}, 1, false, bg->GetGameObject());
            inputs.push_back(bg->GetGameObject()->AddComponent<TextInput>());
        }
        inputs[0]->SetPlaceholder("Your name");
        inputs[0]->Submitted.Connect([this](const std::string& v) { submitted.push_back(v); });
        inputs[0]->Changed.Connect([this](const std::string& v) { changed.push_back(v); });
        s.tw.RunFrames(1);
    }
    Label* LabelOf(int i) { return inputs[i]->GetLabel(); }
    uitest::UiScene s;
    std::vector<TextInput*> inputs;
    std::vector<std::string> submitted, changed;
};

// The caret is traced by index. After "tanks" it is at 5, two left arrows bring it to 3, Backspace
// removes index 2 and leaves "taks" with the caret at 2, and "N" goes in there to give "taNks"
// with the caret at 3.
TEST_F(InputTest, ShowsThePlaceholderUntilFocusedAndEditsAtTheCaret) {
    EXPECT_EQ(LabelOf(0)->Text(), "Your name");
    ASSERT_TRUE(s.tw.Click("Input0"));
    EXPECT_TRUE(inputs[0]->IsFocused());
    EXPECT_EQ(LabelOf(0)->Text(), "");
    s.tw.Type("tanks");
    s.tw.RunFrames(1);
    s.tw.PressKey(KeyCode::LeftArrow);
    s.tw.PressKey(KeyCode::LeftArrow);
    s.tw.PressKey(KeyCode::Backspace);  // removes the 'n'
    s.tw.Type("N");
    s.tw.RunFrames(1);
    EXPECT_EQ(inputs[0]->Value(), "taNks");
    EXPECT_EQ(inputs[0]->CaretPosition(), 3);
    EXPECT_EQ(LabelOf(0)->CaretIndex(), 3);
    s.tw.KeyDown(KeyCode::LeftShift);
    s.tw.PressKey(KeyCode::Home);
    s.tw.KeyUp(KeyCode::LeftShift);
    // Shift keeps the anchor at 3 while Home moves the caret to 0. The start and end are reported
    // in ascending order although the selection was made backwards.
    EXPECT_EQ(inputs[0]->SelectionStart(), 0);
    EXPECT_EQ(inputs[0]->SelectionEnd(), 3);
    s.tw.Type("[ff0000]");  // replaces the selection; markup is shown as typed
    s.tw.RunFrames(1);
    EXPECT_EQ(inputs[0]->Value(), "[ff0000]ks");
    // Typed brackets must not act as markup in the label. If the input passed its value on
    // unescaped, the label would print only "ks", in red.
    EXPECT_EQ(LabelOf(0)->PrintedText(), "[ff0000]ks");
    s.tw.PressKey(KeyCode::Return);
    EXPECT_EQ(submitted, (std::vector<std::string>{"[ff0000]ks"}));
    EXPECT_FALSE(inputs[0]->IsFocused());
    EXPECT_EQ(changed.front(), "tanks");  // one frame's typing is one change
}

TEST_F(InputTest, ClipboardCutAndPaste) {
    inputs[0]->SetValue("hello");
    inputs[0]->Focus();
    s.tw.RunFrames(1);
    s.tw.KeyDown(KeyCode::LeftControl);
    s.tw.PressKey(KeyCode::A);
    // Cut works on the selection, so Ctrl+A has to come first. Both keys are pressed while Control
    // is held, otherwise they would be plain letters.
    s.tw.PressKey(KeyCode::X);
    s.tw.KeyUp(KeyCode::LeftControl);
    s.tw.RunFrames(1);
    EXPECT_EQ(inputs[0]->Value(), "");
    EXPECT_EQ(engine::Application::ClipboardText(), "hello");
    engine::Application::SetClipboardText("a\nb");
    s.tw.KeyDown(KeyCode::LeftControl);
    s.tw.PressKey(KeyCode::V);
    s.tw.KeyUp(KeyCode::LeftControl);
    // The line feed is replaced by a space and not dropped, so pasted lines stay apart as words.
    EXPECT_EQ(inputs[0]->Value(), "a b");  // one line
}

// Each row inserts a whole string and lists what survives, since a rule drops single characters
// and does not reject the insert. Integer keeps a minus only at the front, so "-12-a3" becomes
// "-123". Float keeps one dot. Name drops the leading space and folds the double one. Email keeps
// the first @ only.
TEST_F(InputTest, ValidationLimitAndPasswordMasking) {
    struct Case {
        TextInput::Validation v;
        const char* typed;
        const char* kept;
    } cases[] = {
        {TextInput::Validation::Integer, "-12-a3", "-123"},
        {TextInput::Validation::Float, "1.2.3-", "1.23"},
        {TextInput::Validation::Alphanumeric, "a b_c9!", "abc9"},
        {TextInput::Validation::Name, " Ivan  the_3rd-x!", "Ivan the_3rd-x"},
        {TextInput::Validation::Email, "Me @x@y.ru", "Me@xy.ru"},
        {TextInput::Validation::None, "any\x01thing", "anything"},  // control characters never
    };
    for (const auto& c : cases) {
        // Insert adds to the present value, so without this reset the "-123" of the first row
        // would stand in front of the next one's text.
        inputs[1]->SetValue("");
        inputs[1]->SetValidation(c.v);
        inputs[1]->Insert(c.typed);
        EXPECT_EQ(inputs[1]->Value(), c.kept) << c.typed;
    }
    inputs[1]->SetValidation(TextInput::Validation::None);
    inputs[1]->SetValue("");
    inputs[1]->SetCharacterLimit(4);
    inputs[1]->Insert("пароль");  // limits count characters, not bytes
    // Each Cyrillic letter takes two bytes in UTF-8. A limit of 4 counted in bytes would leave
    // just two letters, while counted in characters it leaves four, and the mask below shows one
    // asterisk for each.
    EXPECT_EQ(inputs[1]->Value(), "паро");
    inputs[1]->SetInputType(TextInput::InputType::Password);
    EXPECT_EQ(LabelOf(1)->Text(), "****");
}

TEST_F(InputTest, TabMovesTheFocusBothWays) {
    inputs[0]->Focus();
    s.tw.RunFrames(1);
    s.tw.PressKey(KeyCode::Tab);
    EXPECT_TRUE(inputs[1]->IsFocused());
    EXPECT_FALSE(inputs[0]->IsFocused());
    // FocusedInput() is shared by all inputs, so at most one holds the focus. Moving it with Tab
    // has to release the old input as well as take the new one, and Escape leaves it null.
    EXPECT_EQ(TextInput::FocusedInput(), inputs[1]);
    s.tw.KeyDown(KeyCode::LeftShift);
    s.tw.PressKey(KeyCode::Tab);
    s.tw.KeyUp(KeyCode::LeftShift);
    EXPECT_TRUE(inputs[0]->IsFocused());
    s.tw.PressKey(KeyCode::Escape);
    EXPECT_EQ(TextInput::FocusedInput(), nullptr);
}

TEST(BarTest, StepsSnapAndTheForegroundFollows) {
    uitest::UiScene s;
    auto* bar = s.Widget<Sprite>("Bar", {0, 0}, {200, 20}, 0, true);
    auto* fill = s.Widget<Sprite>("Fill", {-100, 0}, {200, 20}, 1, false, bar->GetGameObject());
    // With the pivot on its left edge at -100, the fill grows rightwards from the bar's left end
    // as its width changes.
    fill->SetPivot(Pivot::Left);
    auto* slider = bar->GetGameObject()->AddComponent<Slider>();
    slider->SetForeground(fill->GetGameObject());
    std::vector<float> values;
    slider->Changed.Connect([&](float v) { values.push_back(v); });
    slider->SetNumberOfSteps(5);  // 0, .25, .5, .75, 1
    slider->SetValue(0.3f);
    // Five steps make four gaps of 0.25. The value 0.3 lies nearest to 0.25, and a quarter of the
    // 200-wide bar gives a fill of 50.
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_EQ(fill->Width(), 50);
    slider->SetValue(0.26f);  // same step: no change event
    EXPECT_EQ(values, (std::vector<float>{0.25f}));
    // Pressing at three quarters of the bar, then dragging to its end.
    s.tw.MouseMove(uitest::UiScene::Screen({50, 0}));
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, true);
    s.tw.RunFrames(1);
    // The bar spans -100 to 100, so a press at 50 is (50 + 100) / 200 = 0.75. The press alone sets
    // the value, with no drag needed.
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    // The point 140 lies outside the bar, whose right end is at 100. The drag goes on there, and
    // the value is held at 1.
    s.tw.MouseMove(uitest::UiScene::Screen({140, 0}));
    s.tw.RunFrames(1);
    s.tw.MouseButton(0, false);
    s.tw.RunFrames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);
    EXPECT_EQ(fill->Width(), 200);
    // A filled sprite takes the value as its fill amount.
    fill->SetType(Sprite::Type::Filled);
    slider->SetValue(0.f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.f);
    EventSystem::SetSelected(bar->GetGameObject());
    s.tw.PressKey(KeyCode::RightArrow);
    // An arrow key moves a selected slider by one step, here from 0 to 0.25.
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
}

// A vertical list of 10 rows of 50 in a 200-high view.
class ScrollTest : public ::testing::Test {
protected:
    // The content starts at y 100, the top edge of the 200-high view centred on 0, and the rows
    // hang down from it by their top pivots. The bar is centred at 120 and 20 wide, so it stands
    // clear of the view, whose right edge is at 100. The closing frame lets the components settle
    // before a test measures anything.
    void SetUp() override {
        auto* viewGo = s.Object("View");
        auto* panel = viewGo->AddComponent<Panel>();
        panel->SetClipping(Panel::Clipping::Clip);
        panel->SetClipRegion({0, 0}, {200, 200});
        auto* back = viewGo->AddComponent<Sprite>();  // catches drags between rows
        back->SetSize(200, 200);
        viewGo->AddComponent<Collider>();
        auto* content = s.Object("Content", viewGo, {0, 100});
        grid = content->AddComponent<Grid>();
        grid->SetCellSize(200, 50);
        grid->SetMaxPerLine(1);
        for (int i = 0; i < 10; ++i) {
            auto* row = s.Widget<Sprite>("Row" + std::to_string(i), {}, {200, 50}, 1, true, content);
            row->SetPivot(Pivot::Top);
        }
        auto* barGo = s.Widget<Sprite>("Bar", {120, 0}, {20, 200}, 0, true);
        auto* thumb = s.Widget<Sprite>("Thumb", {0, 0}, {20, 40}, 1, true, barGo->GetGameObject());
        bar = barGo->GetGameObject()->AddComponent<ScrollBar>();
        bar->SetDirection(ProgressBar::Direction::BottomToTop);
        bar->SetForeground(thumb->GetGameObject());
        view = viewGo->AddComponent<ScrollView>();
        s.tw.RunFrames(1);
    }
    // The content's height in the view runs from 100, with the first row at the top, to 400, with
    // the last row at the bottom: ten rows make 500, and 500 less the view's 200 leaves 300 of
    // travel.
    float ContentY() const { return view->Content()->LocalPosition().y; }
    uitest::UiScene s;
    ScrollView* view = nullptr;
    ScrollBar* bar = nullptr;
    Grid* grid = nullptr;
};

TEST_F(ScrollTest, GridLaysTheRowsOutDownwards) {
    auto rows = grid->ChildList();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_FLOAT_EQ(rows[3]->LocalPosition().y, -150.f);
    Rect c = view->ContentBounds();
    EXPECT_FLOAT_EQ(c.yMax, 100.f);
    EXPECT_FLOAT_EQ(c.yMin, -400.f);
    // The constrain offset is the move that would bring the content back inside the view. Zero
    // means it already lies within its limits.
    EXPECT_EQ(view->ConstrainOffset(), glm::vec2(0.f));
}

TEST_F(ScrollTest, DraggingMovesTheContentWhichKeepsMovingAndThenStops) {
    ASSERT_TRUE(s.tw.Drag("UI/View/Content/Row1", {0, 100}, 5));
    float afterDrag = ContentY();
    EXPECT_GT(afterDrag, 190.f);  // a 100-pixel drag, plus the motion of the release frame
    EXPECT_GT(glm::length(view->Momentum()), 0.f);
    int stopped = 0;
    // Connected after the drag, so the count covers only the stop that ends the glide. It has to
    // come exactly once, not on every resting frame.
    view->StoppedMoving.Connect([&] { ++stopped; });
    ASSERT_TRUE(s.tw.RunUntil([&] { return !view->IsMoving(); }, 600));
    EXPECT_GT(ContentY(), afterDrag);  // momentum carried it on
    EXPECT_LE(ContentY(), 400.f + 0.5f);  // never past the bottom once settled
    EXPECT_EQ(view->ConstrainOffset(), glm::vec2(0.f));
    EXPECT_EQ(stopped, 1);
}

TEST_F(ScrollTest, DraggedPastTheEdgeItSpringsBack) {
    ASSERT_TRUE(s.tw.Drag("UI/View/Content/Row0", {0, -120}, 4));  // pull the top down
    EXPECT_LT(ContentY(), 100.f - 40.f);  // followed, at half speed past the edge
    // At full speed the content would end 120 lower, at -20, which this bound excludes. At half
    // speed it ends near 40, between the two limits.
    EXPECT_GT(ContentY(), 100.f - 120.f);
    ASSERT_TRUE(s.tw.RunUntil([&] { return !view->IsMoving(); }, 600));
    EXPECT_NEAR(ContentY(), 100.f, 0.5f);
}

TEST_F(ScrollTest, TheWheelAndTheScrollBarMoveTheContent) {
    ASSERT_TRUE(s.tw.Scroll("UI/View/Content/Row0", -2.f));  // two steps down
    s.tw.RunUntil([&] { return !view->IsMoving(); }, 600);
    // Each wheel step moves the content by 40, so two steps take it from 100 to 180. A negative
    // wheel amount moves towards the end of the list.
    EXPECT_NEAR(ContentY(), 180.f, 0.5f);
    view->SetDragAmount(0.f, 1.f);
    // The amounts are fractions of the scrollable range, so 1 vertically is the end of the list at
    // 400, and ResetPosition returns to the start at 100.
    EXPECT_NEAR(ContentY(), 400.f, 0.01f);
    view->ResetPosition();
    EXPECT_NEAR(ContentY(), 100.f, 0.01f);
}

TEST_F(ScrollTest, TheScrollBarThumbShowsItsSizeAndValue) {
    bar->SetBarSize(0.4f);
    bar->SetValue(0.5f);
    // The thumb is 40% of 200 and sits at the middle of the free space from the top.
    Widget* thumb = bar->Foreground();
    EXPECT_EQ(thumb->Height(), 80);
    EXPECT_NEAR(thumb->GetTransform().LocalPosition().y, 0.f, 0.5f);
    bar->SetValue(0.f);
    // At value 0 the 80-high thumb touches the top of the bar: the top edge is at 100 and half the
    // thumb is 40, which puts its centre at 60.
    EXPECT_NEAR(thumb->GetTransform().LocalPosition().y, 60.f, 0.5f);
}

TEST(TableTest, CellsTakeTheirWidgetsSizes) {
    uitest::UiScene s;
    auto* go = s.Object("Table");
    auto* table = go->AddComponent<Table>();
    table->SetColumns(2);
    table->SetPadding({5, 5});
    glm::ivec2 sizes[] = {{100, 20}, {50, 40}, {30, 30}};
    const char* names[] = {"c", "a", "b"};
    // The names are deliberately out of alphabetical order, so the first layout shows the order of
    // adding and the later sort visibly changes it.
    for (int i = 0; i < 3; ++i) s.Widget<Sprite>(names[i], {}, sizes[i], 0, false, go);
    table->Reposition();
    auto cell = [&](const char* n) { return s.tw.FindAny(std::string("UI/Table/") + n)->GetTransform().LocalPosition(); };
    // Column widths 100 and 50, row heights 40 and 30, each cell padded by 5 all round.
    EXPECT_FLOAT_EQ(cell("c").x, 5 + 50);
    // The first row is 40 high because of "a", yet "c" with its height of 20 sits at -15. Widgets
    // are set against the top left of their cell; centred, it would be at -25.
    EXPECT_FLOAT_EQ(cell("c").y, -5 - 10);
    EXPECT_FLOAT_EQ(cell("a").x, 110 + 5 + 25);
    EXPECT_FLOAT_EQ(cell("b").y, -50 - 5 - 15);
    table->SetSorting(Sorting::Alphabetic);
    table->Reposition();
    EXPECT_EQ(table->ChildList()[0]->GetGameObject()->Name(), "a");
    EXPECT_FLOAT_EQ(cell("a").x, 5 + 25);  // now first: its left edge at the padding
}

TEST(PopupTest, ChoosingAnItemSetsTheValueAndAPressElsewhereCloses) {
    uitest::UiScene s;
    auto* w = s.Widget<Sprite>("Quality", {0, 100}, {200, 40}, 0, true);
    auto* label = s.Widget<Label>("Value", {}, {180, 30}, 1, false, w->GetGameObject());
    s.Widget<Sprite>("Elsewhere", {400, -200}, {50, 50}, 0, true);
    auto* popup = w->GetGameObject()->AddComponent<PopupList>();
    for (const char* item : {"Low", "Medium", "High"}) popup->AddItem(item);
    // The starting value is set before the listener is connected, so the list of changes holds
    // only what the user's choice causes.
    popup->SetValue("Low");
    std::vector<std::string> changes;
    popup->Changed.Connect([&](const std::string& v) { changes.push_back(v); });
    s.tw.RunFrames(1);
    EXPECT_EQ(label->Text(), "Low");
    ASSERT_TRUE(s.tw.Click("Quality"));
    ASSERT_TRUE(popup->IsOpen());
    // The open list is a child named PopupList with one object per item, named after the item's
    // text, so the path reaches an entry directly.
    ASSERT_TRUE(s.tw.Click("UI/Quality/PopupList/High"));
    EXPECT_EQ(popup->Value(), "High");
    EXPECT_EQ(label->Text(), "High");
    EXPECT_FALSE(popup->IsOpen());
    s.tw.Click("Quality");
    s.tw.Click("Elsewhere");
    EXPECT_FALSE(popup->IsOpen());
    // The second opening ends with a click outside. That closes the list and must neither change
    // the value nor emit an event.
    EXPECT_EQ(changes, (std::vector<std::string>{"High"}));
}

TEST(TooltipTest, ShowsTheTextOfTheHoveredWidgetAfterTheDelayAndHidesAtOnce) {
    uitest::UiScene s;
    auto* tipGo = s.Object("Tooltip");
    // The tooltip's parts have no colliders and high depths, so they draw over the other widgets
    // without catching the pointer meant for what lies under them.
    s.Widget<Sprite>("Bg", {}, {10, 10}, 100, false, tipGo)->SetPivot(Pivot::TopLeft);
    s.Widget<Label>("Text", {10, -6}, {10, 10}, 101, false, tipGo)->SetOverflow(Label::Overflow::ResizeFreely);
    tipGo->AddComponent<Tooltip>();
    auto* w = s.Widget<Sprite>("Help", {0, 0}, {60, 60}, 0, true);
    w->GetGameObject()->AddComponent<TooltipText>()->SetText("Fires twice per turn");
    EventSystem::SetTooltipDelay(0.3f);
    s.tw.RunFrames(1);
    EXPECT_FALSE(Tooltip::IsVisible());
    s.tw.Hover("Help");
    s.tw.RunFor(0.2);
    EXPECT_FALSE(Tooltip::IsVisible());
    // The rest adds up: 0.2 seconds is short of the 0.3 delay, and a further 0.2 brings it to 0.4
    // and past it.
    s.tw.RunFor(0.2);
    EXPECT_TRUE(Tooltip::IsVisible());
    EXPECT_EQ(Tooltip::Text(), "Fires twice per turn");
    Sprite* bg = tipGo->GetTransform().Find("Bg")->GetGameObject()->GetComponent<Sprite>();
    EXPECT_GT(bg->Width(), 100);  // sized around the text
    s.tw.MouseMove({5, 5});
    s.tw.RunFrames(1);
    EXPECT_FALSE(Tooltip::IsVisible());
}

}  // namespace
