#pragma once
// A text widget: font size, letter and line spacing, alignment, colour markup (see
// Markup.h), overflow modes and a text effect. Text is laid out through the current font
// metrics (Font.h); the layout is kept until something that affects it changes.
//
// Overflow:
//   ShrinkContent  wraps at the width and lowers the font size until the text fits the box
//   ClampContent   wraps at the width and drops the lines that do not fit the height
//   ResizeFreely   no wrapping (unless maxWidth > 0, then wraps there); the widget takes
//                  the printed size
//   ResizeHeight   wraps at the width; the widget takes the printed height
// maxLines > 0 drops every line after that many, in every mode.
// Registered for content as UILabel.
#include <string>
#include <vector>

#include "engine/ui/Markup.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Label : public Widget {
public:
    std::string_view TypeName() const override { return "UILabel"; }
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    enum class Alignment { Automatic, Left, Center, Right };
    enum class Effect { None, Shadow, Outline };

    struct Run {
        std::string text;
        float x = 0;      // left edge, local units
        float width = 0;
        TextStyle style;
    };
    struct Line {
        std::vector<Run> runs;
        float top = 0;    // local y of the line's top edge
        float left = 0;   // local x where the line starts
        float width = 0;
        int firstChar = 0;  // index (in printed characters) of the line's first character
        int endChar = 0;    // one past its last character
    };
    struct Layout {
        std::vector<Line> lines;
        glm::vec2 printedSize{0.f};
        float fontSize = 0;   // after shrinking
        float lineHeight = 0;
        bool truncated = false;  // characters were dropped (clamping, maxLines)
        // x of the caret before each printed character, and after the last one, with the line.
        std::vector<float> caretX;
        std::vector<int> caretLine;
    };

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    float SpacingX() const { return spacingX_; }
    float SpacingY() const { return spacingY_; }
    void SetSpacing(float x, float y);
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment a);
    Overflow GetOverflow() const { return overflow_; }
    void SetOverflow(Overflow o);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int w);
    int MaxLines() const { return maxLines_; }
    void SetMaxLines(int n);
    bool SupportEncoding() const { return supportEncoding_; }
    void SetSupportEncoding(bool on);
    int GetFontStyle() const { return fontStyle_; }
    void SetFontStyle(int style);
    Effect GetEffect() const { return effect_; }
    void SetEffect(Effect e, glm::vec4 color = {0.f, 0.f, 0.f, 1.f}, glm::vec2 distance = {1.f, 1.f});
    glm::vec4 EffectColor() const { return effectColor_; }

    // A colour kept for callers that show the label in another colour for a while;
    // zero (transparent black) when none is kept.
    glm::vec4 SavedColor() const { return savedColor_; }
    void SetSavedColor(glm::vec4 c) { savedColor_ = c; }

    // The text as it prints (tags removed).
    std::string PrintedText() const;
    // The size the text takes, in local units, after overflow handling.
    glm::vec2 PrintedSize();
    const Layout& GetLayout();
    // Lays the text out now when anything changed (overflow may change the widget's size).
    void UpdateLayout() override;

    // A caret before the printed character at index, and a selected range [from, to); the
    // label draws them (text inputs drive this). A negative index hides the caret.
    void SetCaret(int index, int selectionFrom, int selectionTo, glm::vec4 caretColor, glm::vec4 selectionColor);
    void HideCaret() { caretIndex_ = -1; selFrom_ = selTo_ = 0; }
    int CaretIndex() const { return caretIndex_; }
    // Local position of the top of the caret before a character.
    glm::vec2 CaretPosition(int index);

    void Fill(const DrawContext& ctx) const override;
    void Deserialize(content::Fields& fields) override;

protected:
    void OnSizeChanged() override {
        if (!resizing_) dirty_ = true;
    }

private:
    // Lays the text out at a font size into out, replacing what it held.
    void Build(float size, float wrapWidth, Layout& out);
    // Drops the lines from index keep on.
    void Truncate(Layout& layout, size_t keep, float spacingY);
    void Place(Layout& layout) const;

    std::string text_;
    int fontSize_ = 20;
    float spacingX_ = 0;
    float spacingY_ = 0;
    Alignment alignment_ = Alignment::Automatic;
    Overflow overflow_ = Overflow::ShrinkContent;
    int maxWidth_ = 0;
    int maxLines_ = 0;
    bool supportEncoding_ = true;
    int fontStyle_ = 0;
    Effect effect_ = Effect::None;
    glm::vec4 effectColor_{0.f, 0.f, 0.f, 1.f};
    glm::vec2 effectDistance_{1.f, 1.f};
    glm::vec4 savedColor_{0.f};
    int caretIndex_ = -1;
    int selFrom_ = 0, selTo_ = 0;
    glm::vec4 caretColor_{1.f};
    glm::vec4 selectionColor_{0.3f, 0.5f, 1.f, 0.5f};

    Layout layout_;
    // Laying out again builds into layout_ and these, clearing rather than freeing, so that a
    // label whose text changes (a timer) allocates nothing once it has held text as long.
    struct Range {
        int b, e;
    };
    StyledText styled_;
    std::vector<float> advances_;
    std::vector<Range> ranges_;
    std::vector<Line> spareLines_;  // lines taken out of the layout, runs removed
    std::vector<Run> spareRuns_;
    bool dirty_ = true;
    bool resizing_ = false;
    uint64_t fontGeneration_ = 0;
    Pivot laidOutPivot_ = Pivot::Center;
};

}  // namespace engine::ui
