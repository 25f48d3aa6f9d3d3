// Text: markup, escaping, layout and the overflow modes, measured with the fixed headless metrics.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>

#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;

namespace {

// Markup strings are parsed into characters with one style each, and labels lay those characters
// out into lines and runs. The markup tests compare the printed text and a compact spelling of the
// styles, where each character gives its flags followed by a space. The layout tests build labels
// through a fixture and derive the expected sizes from the same approximate font metrics, so no
// real font is needed. Two further tests reuse a parse result or a label and require exactly what
// a fresh one gives, which guards against state left behind by an earlier text.
std::string Styles(const StyledText& t) {
    // One letter per character: c coloured, b bold, i italic, u underline, s strike, . plain.
    std::string out;
    for (const auto& s : t.styles) {
        std::string f;
        if (s.hasColor) f += 'c';
        if (s.bold) f += 'b';
        if (s.italic) f += 'i';
        if (s.underline) f += 'u';
        if (s.strike) f += 's';
        out += f.empty() ? "." : f;
        out += ' ';
    }
    return out;
}

TEST(Markup, TagsStyleTheTextAndAreNotPrinted) {
    struct Case {
        const char* text;
        const char* printed;
        const char* styles;
    } cases[] = {
        {"[ff0000]R[-]x", "Rx", "c . "},
        {"[ff000080]R[00ff00]G[-]r[-]x", "RGrx", "c c c . "},
        {"[b]B[/b][i]I[/i][u]U[/u][s]S[/s]", "BIUS", "b i u s "},
        {"[b][i]X[/b]Y[/i]", "XY", "bi i "},
        {"[-]a", "a", ". "},                      // a stray pop changes nothing
        {"[zz]a[12345]", "[zz]a[12345]", ". . . . . . . . . . . . "},  // not tags
        {"a[ff0000", "a[ff0000", ". . . . . . . . "},  // unclosed
        {"[[b]x", "[b]x", ". . . . "},            // escaped bracket
    };
    for (const auto& c : cases) {
        StyledText t = ParseMarkup(c.text);
        EXPECT_EQ(EncodeUtf8(t.chars), c.printed) << c.text;
        EXPECT_EQ(Styles(t), c.styles) << c.text;
    }
    StyledText t = ParseMarkup("[ff000080]R");
    EXPECT_FLOAT_EQ(t.styles[0].color.r, 1.f);
    // The last two of eight hex digits are the alpha, and 80 in hex is 128 of 255. With six digits
    // no alpha is given.
    EXPECT_NEAR(t.styles[0].color.a, 128.f / 255.f, 1e-6);
}

TEST(Markup, EscapedPlayerTextPrintsAsTypedAndStylesNothing) {
    // The samples include lone, doubled and unbalanced brackets, because escaping has to survive
    // text that already looks like a tag or like an escape.
    for (std::string typed : {"[ff0000]red[-]", "[b]bold", "[[", "a]b[", "[-][/u]"}) {
        StyledText t = ParseMarkup(EscapeMarkup(typed));
        EXPECT_EQ(EncodeUtf8(t.chars), typed);
        for (const auto& s : t.styles) EXPECT_EQ(s, TextStyle{}) << typed;
    }
    // With markup off, text is taken literally.
    EXPECT_EQ(EncodeUtf8(ParseMarkup("[b]x", false).chars), "[b]x");
}

TEST(Markup, DecodesTheTextAsUtf8AroundTheTags) {
    // Valid and broken sequences, next to brackets and inside them: the printed characters are
    // what DecodeUtf8 gives for the text as typed, with markup off or escaped.
    for (std::string typed : {"h\xC3\xA9llo w\xD0\xB6rld", "\xF0\x9F\x98\x80 \xE2\x82\xAC", "a\xC3[b]x", "\xE2\x82",
                              "\xFF\xFE]", "x\xF0\x9F\x98", "[\xC3\xA9]", "\xC3\xA9\xC3"}) {
        // The plain decoder is the reference, so the parser must replace broken bytes exactly as
        // it does, whether a bracket or the end of the text follows them.
        const std::u32string decoded = DecodeUtf8(typed);
        EXPECT_EQ(ParseMarkup(typed, false).chars, decoded) << typed;
        EXPECT_EQ(ParseMarkup(EscapeMarkup(typed)).chars, decoded) << typed;
    }
    struct Case {
        const char* text;
        std::u32string printed;
        const char* styles;
    } cases[] = {
        {"[b]\xC3\xA9[/b]\xE2\x82\xAC", U"\u00E9\u20AC", "b . "},
        {"[\xC3\xA9]", U"[\u00E9]", ". . . "},                       // not a tag
        {"[ff00\xC3\xA9]a", U"[ff00\u00E9]a", ". . . . . . . . "},  // nor a colour
        {"\xC3[i]a", U"\uFFFDa", ". i "},                              // a broken byte, then a tag
    };
    for (const auto& c : cases) {
        StyledText t = ParseMarkup(c.text);
        EXPECT_EQ(t.chars, c.printed) << c.text;
        EXPECT_EQ(Styles(t), c.styles) << c.text;
    }
}

TEST(Markup, ParsingIntoUsedTextGivesWhatAFreshParseGives) {
    // Each text after the one before it, into the same StyledText; the first leaves two
    // colours open, which must not carry into the next.
    const char* texts[] = {"[ff0000][00ff00]long green text [b]bold", "[-]b", "", "[[x[u]y", "[-]b"};
    StyledText reused;
    for (const char* text : texts) {
        ParseMarkup(text, true, reused);
        StyledText fresh = ParseMarkup(text);
        EXPECT_EQ(reused.chars, fresh.chars) << text;
        EXPECT_EQ(reused.styles, fresh.styles) << text;
    }
}

class LabelLayout : public ::testing::Test {
protected:
    uitest::UiScene scene;
    Label* Make(const std::string& text, Label::Overflow o, glm::ivec2 size) {
        auto* l = scene.Widget<Label>("L", {0, 0}, size);
        l->SetFontSize(20);
        l->SetOverflow(o);
        l->SetText(text);
        return l;
    }
    // Adds up the advances of unstyled text with no spacing. Tests use it to choose box widths in
    // terms of words, so they hold whatever the metrics give for a letter.
    static float W(std::u32string_view s, float size = 20) {
        ApproximateFontMetrics m;
        float w = 0;
        for (char32_t c : s) w += m.Advance(c, size, 0);
        return w;
    }
};

TEST_F(LabelLayout, ResizeFreelyTakesThePrintedSizeAndWrapsOnlyAtMaxWidth) {
    Label* l = Make("Hello world", Label::Overflow::ResizeFreely, {10, 10});
    EXPECT_EQ(l->GetLayout().lines.size(), 1u);
    EXPECT_EQ(l->Width(), static_cast<int>(std::ceil(W(U"Hello world") - 0.01f)));
    EXPECT_EQ(l->Height(), 24);  // one line, 1.2 x 20
    // The limit has room for either word, with 2 to spare for the cut to a whole number, but not
    // for both words on one line, so the text must break at the space.
    l->SetMaxWidth(static_cast<int>(std::max(W(U"Hello "), W(U"world"))) + 2);
    ASSERT_EQ(l->GetLayout().lines.size(), 2u);
    EXPECT_EQ(l->GetLayout().lines[1].runs[0].text, "world");
    EXPECT_EQ(l->Height(), 48);
}

TEST_F(LabelLayout, WrapsAtSpacesAndBreaksWordsLongerThanTheWidth) {
    // The box is about as wide as "aa b", too narrow for "aa bb". The first break therefore falls
    // at the space, which is left out of the run, and the second comes from the line feed. Three
    // lines of 24 make the height 72.
    Label* l = Make("aa bb\ncc", Label::Overflow::ResizeHeight, {static_cast<int>(W(U"aa b")), 10});
    auto lines = l->GetLayout().lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].runs[0].text, "aa");
    EXPECT_EQ(lines[1].runs[0].text, "bb");
    EXPECT_EQ(lines[2].runs[0].text, "cc");
    EXPECT_EQ(l->Height(), 72);

    // There is no space to break at, so the word is cut where the width runs out: "abc", "def",
    // "gh". The extra unit makes up for the width being cut to a whole number.
    Label* m = Make("abcdefgh", Label::Overflow::ResizeHeight, {static_cast<int>(W(U"abc")) + 1, 10});
    ASSERT_EQ(m->GetLayout().lines.size(), 3u);
    EXPECT_EQ(m->GetLayout().lines[0].runs[0].text, "abc");
    EXPECT_EQ(m->GetLayout().lines[2].runs[0].text, "gh");
}

TEST_F(LabelLayout, ShrinkLowersTheFontUntilTheTextFits) {
    Label* l = Make("A rather long caption", Label::Overflow::ShrinkContent, {120, 24});
    const auto& layout = l->GetLayout();
    EXPECT_LT(layout.fontSize, 20.f);
    EXPECT_LE(layout.printedSize.x, 120.5f);
    EXPECT_LE(layout.printedSize.y, 24.5f);
    EXPECT_EQ(l->Width(), 120);  // the box stays
    // Text that fits keeps its size.
    l->SetText("Hi");
    // The search starts from the size that was set and not from the last shrunken one, so a label
    // that once shrank returns to 20 when its text fits.
    EXPECT_EQ(l->GetLayout().fontSize, 20.f);
}

TEST_F(LabelLayout, ClampDropsTheLinesBelowTheBoxAndMaxLinesAppliesEverywhere) {
    Label* l = Make("one two three four", Label::Overflow::ClampContent, {static_cast<int>(W(U"three")) + 2, 50});
    const auto& layout = l->GetLayout();
    EXPECT_EQ(layout.lines.size(), 2u);  // 2 x 24 fits in 50, 3 lines would not
    EXPECT_TRUE(layout.truncated);
    // The line limit also holds in a mode where the box grows with its text, so the height counts
    // the two kept lines, 2 x 24.
    Label* m = Make("a\nb\nc", Label::Overflow::ResizeFreely, {0, 0});
    m->SetMaxLines(2);
    EXPECT_EQ(m->GetLayout().lines.size(), 2u);
    EXPECT_EQ(m->Height(), 48);
}

TEST_F(LabelLayout, AlignmentFollowsThePivotUnlessSet) {
    Label* l = Make("ab", Label::Overflow::ClampContent, {200, 100});
    float w = W(U"ab");
    struct Case {
        Pivot pivot;
        Label::Alignment align;
        float left;  // relative to the rect's left edge
        float top;   // relative to the rect's top edge (downward)
    } cases[] = {
        {Pivot::TopLeft, Label::Alignment::Automatic, 0, 0},
        {Pivot::Center, Label::Alignment::Automatic, (200 - w) / 2, (100 - 24) / 2.f},
        {Pivot::BottomRight, Label::Alignment::Automatic, 200 - w, 100 - 24},
        {Pivot::TopLeft, Label::Alignment::Right, 200 - w, 0},
        {Pivot::Right, Label::Alignment::Left, 0, (100 - 24) / 2.f},
    };
    for (const auto& c : cases) {
        l->SetPivot(c.pivot);
        l->SetAlignment(c.align);
        Rect r = l->LocalRect();
        const auto& line = l->GetLayout().lines.at(0);
        // The rect moves with the pivot, so positions are measured from its edges. Y points up in
        // the layout, hence the top is subtracted from yMax to get a distance downwards.
        EXPECT_NEAR(line.left - r.xMin, c.left, 0.01f) << static_cast<int>(c.pivot);
        EXPECT_NEAR(r.yMax - line.top, c.top, 0.01f) << static_cast<int>(c.pivot);
    }
}

TEST_F(LabelLayout, SpacingWidensLettersAndLines) {
    Label* l = Make("ab\ncd", Label::Overflow::ResizeFreely, {0, 0});
    glm::vec2 plain = l->PrintedSize();
    l->SetSpacing(3, 5);
    glm::vec2 spaced = l->PrintedSize();
    // The letter spacing is added after every letter, the last one included, so two letters widen
    // the line by 2 x 3.
    EXPECT_NEAR(spaced.x - plain.x, 6.f, 0.01f);  // two letters on the widest line
    EXPECT_NEAR(spaced.y - plain.y, 5.f, 0.01f);  // one gap between two lines
}

TEST_F(LabelLayout, CaretPositionsFollowThePrintedCharacters) {
    Label* l = Make("[b]ab[/b] c", Label::Overflow::ResizeFreely, {0, 0});
    l->SetPivot(Pivot::TopLeft);
    ApproximateFontMetrics m;
    float a = m.Advance(U'a', 20, kBold), b = m.Advance(U'b', 20, kBold);
    EXPECT_NEAR(l->CaretPosition(0).x, 0.f, 0.01f);
    // Caret indices count printed characters, so the tags take up none and index 2 lies right
    // after "ab". The two bold letters have to be measured with the bold advance.
    EXPECT_NEAR(l->CaretPosition(2).x, a + b, 0.01f);
    EXPECT_NEAR(l->CaretPosition(4).x, a + b + W(U" c"), 0.01f);
    EXPECT_NEAR(l->CaretPosition(99).x, l->CaretPosition(4).x, 0.01f);  // clamped to the end
    EXPECT_EQ(l->PrintedText(), "ab c");
}

TEST_F(LabelLayout, NewMetricsLayTheTextOutAgain) {
    Label* l = Make("abc", Label::Overflow::ResizeFreely, {0, 0});
    // Measuring here makes the label lay itself out with the old metrics first, so the later check
    // shows that a change of metrics discards a finished layout.
    float before = l->PrintedSize().x;
    struct Wide : FontMetrics {
        float Advance(char32_t, float size, int) const override { return size; }
        float LineHeight(float size) const override { return size; }
    };
    Fonts::SetMetrics(std::make_shared<Wide>());
    // The replacement makes every letter as wide as the font size, so three letters at size 20
    // measure 60.
    EXPECT_FLOAT_EQ(l->PrintedSize().x, 60.f);
    EXPECT_NE(before, 60.f);
    // The metrics are shared by all labels, so the replacement is taken out again before other
    // tests measure text.
    Fonts::SetMetrics(nullptr);
}

// Everything a layout holds, compared exactly.
void ExpectSameLayout(const Label::Layout& got, const Label::Layout& want, const std::string& what) {
    auto fields = [](const Label::Layout& l) {
        // std::tie holds references, so nothing is copied, and the compared layouts must outlive
        // the tuples, which they do within one expression.
        return std::tie(l.printedSize.x, l.printedSize.y, l.fontSize, l.lineHeight, l.truncated);
    };
    EXPECT_EQ(fields(got), fields(want)) << what;
    EXPECT_EQ(got.caretX, want.caretX) << what;
    EXPECT_EQ(got.caretLine, want.caretLine) << what;
    // The sizes are checked fatally before any indexing. A mismatch ends this helper only, and the
    // calling test goes on with its next text.
    ASSERT_EQ(got.lines.size(), want.lines.size()) << what;
    for (size_t i = 0; i < got.lines.size(); ++i) {
        auto line = [i](const Label::Layout& l) {
            const Label::Line& x = l.lines[i];
            return std::tie(x.top, x.left, x.width, x.firstChar, x.endChar);
        };
        const std::string at = what + ", line " + std::to_string(i);
        EXPECT_EQ(line(got), line(want)) << at;
        const auto &a = got.lines[i].runs, &b = want.lines[i].runs;
        ASSERT_EQ(a.size(), b.size()) << at;
        for (size_t r = 0; r < a.size(); ++r) {
            EXPECT_EQ(std::tie(a[r].text, a[r].x, a[r].width), std::tie(b[r].text, b[r].x, b[r].width)) << at << ", run " << r;
            EXPECT_EQ(a[r].style, b[r].style) << at << ", run " << r;
        }
    }
}

TEST_F(LabelLayout, LayingOutAgainGivesWhatAFreshLabelGives) {
    // Long, marked up and wrapped (runs longer than a short string holds, a word longer than
    // the width, a line feed), then short, then long again, on one label in every mode.
    const std::string texts[] = {
        "[ff0000]Red words[-] and [b]bold words that go on[/b] over lines, [i]unbreakablewordhere[/i]\nand "
        "[u]more[/u] after the break",
        "0:59",
        "[ff0000]Red words[-] and [b]bold words that go on[/b] over lines, [i]unbreakablewordhere[/i]\nand "
        "[u]more[/u] after the break",
        "",
        "0:58",
    };
    struct Case {
        const char* name;
        Label::Overflow overflow;
        glm::ivec2 size;
        int maxWidth, maxLines;
    } cases[] = {
        {"shrink", Label::Overflow::ShrinkContent, {140, 60}, 0, 0},
        {"clamp", Label::Overflow::ClampContent, {140, 60}, 0, 0},
        {"clamp, 2 lines", Label::Overflow::ClampContent, {140, 200}, 0, 2},
        {"freely", Label::Overflow::ResizeFreely, {10, 10}, 0, 0},
        {"freely at a width", Label::Overflow::ResizeFreely, {10, 10}, 150, 0},
        {"height", Label::Overflow::ResizeHeight, {140, 10}, 0, 0},
        {"height, 3 lines", Label::Overflow::ResizeHeight, {140, 10}, 0, 3},
    };
    for (const auto& c : cases) {
        // Spacing and limits are set on the reused and the fresh label alike, so any difference
        // found can only come from the reused label's history.
        auto setUp = [&](Label* l, int maxLines) {
            l->SetSpacing(1, 2);
            l->SetMaxWidth(c.maxWidth);
            l->SetMaxLines(maxLines);
        };
        Label* reused = Make(texts[0], c.overflow, c.size);
        setUp(reused, c.maxLines);
        auto check = [&](const std::string& text, int maxLines, const std::string& what) {
            reused->SetText(text);
            reused->SetMaxLines(maxLines);
            // The reference stays good while the fresh label is built and laid out, because the
            // reused label itself is not touched in between.
            const Label::Layout& got = reused->GetLayout();
            Label* fresh = Make(text, c.overflow, c.size);
            setUp(fresh, maxLines);
            ExpectSameLayout(got, fresh->GetLayout(), what);
            EXPECT_EQ(reused->PrintedSize(), fresh->PrintedSize()) << what;
            EXPECT_EQ(reused->Width(), fresh->Width()) << what;
            EXPECT_EQ(reused->Height(), fresh->Height()) << what;
        };
        for (size_t t = 0; t < std::size(texts); ++t) check(texts[t], c.maxLines, c.name + (", text " + std::to_string(t)));
        // The lines a limit dropped come back when it is lifted.
        check(texts[0], 0, c.name + std::string(", no limit"));
    }
}

}  // namespace
