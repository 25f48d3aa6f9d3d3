/*
 * Lays out marked-up text inside a widget's box and turns the result into draw commands. The
 * setters and Deserialize store values and mark the layout dirty where it depends on them; the
 * work waits until UpdateLayout is called. That method has Build break the text into lines and
 * runs, Truncate drop the lines over a limit, and Place move the rest into the box. Fill reads the
 * finished layout without refreshing it, so UpdateLayout has to run before drawing. Run positions
 * count from the start of their line until Place has run; caret positions still do so afterwards.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Font.h"

ENGINE_COMPONENT_NAMED(engine::ui::Label, "UILabel", UILabel)

namespace engine::ui {

void Label::SetText(std::string text) {
    // Setting the same text again costs no new layout, so callers may do it every frame.
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

void Label::SetFontSize(int size) {
    // A size of at least 1 keeps the divisions by fontSize_ in UpdateLayout and Fill valid.
    size = std::max(1, size);
    if (size != fontSize_) dirty_ = true;
    fontSize_ = size;
}

// Unlike the two setters above, this one and those down to SetFontStyle mark the layout dirty even
// when the value stays the same.
void Label::SetSpacing(float x, float y) {
    spacingX_ = x;
    spacingY_ = y;
    dirty_ = true;
}

void Label::SetAlignment(Alignment a) {
    alignment_ = a;
    dirty_ = true;
}

void Label::SetOverflow(Overflow o) {
    overflow_ = o;
    dirty_ = true;
}

void Label::SetMaxWidth(int w) {
    // Zero means no limit, and negative values are turned into it.
    maxWidth_ = std::max(0, w);
    dirty_ = true;
}

void Label::SetMaxLines(int n) {
    maxLines_ = std::max(0, n);
    dirty_ = true;
}

void Label::SetSupportEncoding(bool on) {
    supportEncoding_ = on;
    dirty_ = true;
}

void Label::SetFontStyle(int style) {
    fontStyle_ = style;
    dirty_ = true;
}

// Leaves dirty_ alone: the effect is read only in Fill and changes no positions.
void Label::SetEffect(Effect e, glm::vec4 color, glm::vec2 distance) {
    effect_ = e;
    effectColor_ = color;
    effectDistance_ = distance;
}

// Parses the text afresh instead of reading the layout, so characters dropped by clamping or
// maxLines_ are still included.
std::string Label::PrintedText() const { return EncodeUtf8(ParseMarkup(text_, supportEncoding_).chars); }

namespace {
// The next element at the end of v, one of the spares when there is one (its storage reused).
template <typename T>
T& Extend(std::vector<T>& v, std::vector<T>& spares) {
    if (spares.empty()) return v.emplace_back();
    v.push_back(std::move(spares.back()));
    spares.pop_back();
    return v.back();
}

// Cuts v to n elements, the ones cut going to the spares with their storage.
template <typename T>
void Cut(std::vector<T>& v, size_t n, std::vector<T>& spares) {
    while (v.size() > n) {
        spares.push_back(std::move(v.back()));
        v.pop_back();
    }
}
}  // namespace

// Positions come out relative: tops count down from 0 and run x from the start of the line. Place
// must run once afterwards to move them into the box.
void Label::Build(float size, float wrap, Layout& out) {
    const FontMetrics& metrics = Fonts::Metrics();
    ParseMarkup(text_, supportEncoding_, styled_);
    const StyledText& st = styled_;
    const int n = static_cast<int>(st.chars.size());
    // Spacing shrinks with the font: with fontSize_ 20, size 10 and spacingX_ 2, k is 0.5 and sx
    // is 1.
    float k = fontSize_ > 0 ? size / static_cast<float>(fontSize_) : 1.f;
    float sx = spacingX_ * k, sy = spacingY_ * k;
    // Runs are taken out before their lines, so each spare line is stored with no runs. The run
    // loop below relies on that when it tests line.runs.empty().
    for (Line& line : out.lines) Cut(line.runs, 0, spareRuns_);
    Cut(out.lines, 0, spareLines_);
    out.printedSize = glm::vec2{0.f};
    out.fontSize = size;
    out.lineHeight = metrics.LineHeight(size) + sy;
    out.truncated = false;

    std::vector<float>& adv = advances_;
    adv.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TextStyle& s = st.styles[i];
        // Label style and markup style are joined here just as Fill joins them, so the widths
        // measured match the glyphs drawn.
        int style = fontStyle_ | (s.bold ? kBold : 0) | (s.italic ? kItalic : 0);
        adv[i] = st.chars[i] == U'\n' ? 0.f : metrics.Advance(st.chars[i], size, style) + sx;
    }

    // Lines as ranges of characters; the space or line feed a line breaks at is not printed.
    std::vector<Range>& ranges = ranges_;
    ranges.clear();
    // Greedy wrapping: b is the first character of the current line, w its width so far and
    // lastSpace the latest space it could break at. With advances of 10 and wrap 50, "abc defg"
    // overflows at 'e' (50 + 10), breaks at the space and gives the ranges {0, 3} and {4, 8}.
    int b = 0, lastSpace = -1;
    float w = 0;
    for (int i = 0; i < n; ++i) {
        char32_t c = st.chars[i];
        if (c == U'\n') {
            ranges.push_back({b, i});
            b = i + 1;
            w = 0;
            lastSpace = -1;
            continue;
        }
        bool consumed = false;
        // The test i > b leaves at least one character on each wrapped line, so the loop ends even
        // when a single glyph is wider than wrap. The 0.01 absorbs rounding in the summed
        // advances.
        while (i > b && w + adv[i] > wrap + 0.01f) {
            // A space that does not fit becomes the break itself and is left out of both lines.
            if (c == U' ') {
                ranges.push_back({b, i});
                b = i + 1;
                w = 0;
                lastSpace = -1;
                consumed = true;
                break;
            }
            // A space at the very start of the line is no use as a break, since it would leave an
            // empty line.
            if (lastSpace > b) {
                ranges.push_back({b, lastSpace});
                b = lastSpace + 1;
                w = 0;
                // The characters after the space move to the new line, so their width is summed
                // again before character i is tested once more.
                for (int j = b; j < i; ++j) w += adv[j];
                lastSpace = -1;
            } else {
                // With no usable space the word is split before character i, and nothing is
                // dropped.
                ranges.push_back({b, i});
                b = i;
                w = 0;
                lastSpace = -1;
            }
        }
        if (consumed) continue;
        if (c == U' ') lastSpace = i;
        w += adv[i];
    }
    // Added even when b equals n, so empty text still has one empty line, and text ending in a
    // line feed ends with one.
    ranges.push_back({b, n});

    // One more slot than characters: slot n is the caret after the last one.
    out.caretX.assign(n + 1, 0.f);
    out.caretLine.assign(n + 1, 0);
    for (size_t li = 0; li < ranges.size(); ++li) {
        const Range& r = ranges[li];
        Line& line = Extend(out.lines, spareLines_);
        line.firstChar = r.b;
        line.endChar = r.e;
        line.top = -static_cast<float>(li) * out.lineHeight;
        line.left = 0;
        float x = 0;
        for (int i = r.b; i < r.e; ++i) {
            out.caretX[i] = x;
            out.caretLine[i] = static_cast<int>(li);
            // A new run starts at each change of style, so a run can be drawn with a single colour
            // and style.
            if (line.runs.empty() || !(line.runs.back().style == st.styles[i])) {
                Run& run = Extend(line.runs, spareRuns_);
                run.text.clear();
                run.x = x;
                run.width = 0;
                run.style = st.styles[i];
            }
            AppendUtf8(line.runs.back().text, st.chars[i]);
            line.runs.back().width += adv[i];
            x += adv[i];
        }
        line.width = x;
        int next = li + 1 < ranges.size() ? ranges[li + 1].b : n + 1;
        for (int i = r.e; i < next && i <= n; ++i) {
            out.caretX[i] = x;
            out.caretLine[i] = static_cast<int>(li);
        }
    }
    for (const Line& l : out.lines) out.printedSize.x = std::max(out.printedSize.x, l.width);
    // No spacing follows the last line: three lines of 24 with 4 of it spacing take 3 * 24 - 4 =
    // 68.
    out.printedSize.y = static_cast<float>(out.lines.size()) * out.lineHeight - sy;
}

// The carets of dropped characters go to the end of the last line kept.
void Label::Truncate(Layout& l, size_t keep, float spacingY) {
    if (keep >= l.lines.size()) return;
    l.truncated = true;
    for (size_t i = keep; i < l.lines.size(); ++i) Cut(l.lines[i].runs, 0, spareRuns_);
    Cut(l.lines, keep, spareLines_);
    float endX = keep > 0 ? l.lines.back().width : 0.f;
    int from = keep > 0 ? l.lines.back().endChar : 0;
    for (size_t i = static_cast<size_t>(from); i < l.caretX.size(); ++i) {
        l.caretX[i] = endX;
        l.caretLine[i] = keep > 0 ? static_cast<int>(keep) - 1 : 0;
    }
    l.printedSize.x = 0;
    for (const auto& line : l.lines) l.printedSize.x = std::max(l.printedSize.x, line.width);
    l.printedSize.y = keep > 0 ? static_cast<float>(keep) * l.lineHeight - spacingY : 0.f;
}

// Adds to the positions Build left, so a second call on the same layout would shift tops and runs
// again.
void Label::Place(Layout& layout) const {
    Rect r = LocalRect();
    glm::vec2 pivot = PivotOffset(GetPivot());
    // Automatic alignment follows the pivot; the other three override it.
    float align = pivot.x;
    if (alignment_ == Alignment::Left) align = 0.f;
    if (alignment_ == Alignment::Center) align = 0.5f;
    if (alignment_ == Alignment::Right) align = 1.f;
    float blockH = layout.printedSize.y;
    // The free height is shared out by the pivot: 1 puts the block at the top edge and 0 at the
    // bottom. With a box of 100, a block of 40 and a pivot of 0.5, the text starts 30 below the
    // top.
    float top = r.yMax - (r.Height() - blockH) * (1.f - pivot.y);
    for (Line& line : layout.lines) {
        line.left = r.xMin + (r.Width() - line.width) * align;
        line.top += top;
        for (Run& run : line.runs) run.x += line.left;
    }
}

void Label::UpdateLayout() {
    // Size changes arrive through OnSizeChanged as dirty_, whereas a new font or pivot sets no
    // flag and has to be compared here.
    if (!dirty_ && fontGeneration_ == Fonts::Generation() && laidOutPivot_ == GetPivot()) return;
    constexpr float inf = std::numeric_limits<float>::infinity();
    float k = 1.f;
    // Takes k by reference, so in the shrinking loop it uses the scale of the size being tried.
    auto limitLines = [&](Layout& layout) {
        if (maxLines_ > 0) Truncate(layout, static_cast<size_t>(maxLines_), spacingY_ * k);
    };
    // Built in place: the lines, runs and carets of the last layout are reused.
    Layout& l = layout_;
    switch (overflow_) {
        case Overflow::ResizeFreely:
        case Overflow::ResizeHeight: {
            bool freely = overflow_ == Overflow::ResizeFreely;
            Build(static_cast<float>(fontSize_), freely ? (maxWidth_ > 0 ? maxWidth_ : inf) : Width(), l);
            limitLines(l);
            // While this is set, OnSizeChanged ignores the label's own change of size, which the
            // layout already accounts for.
            resizing_ = true;
            // The 0.01 stops rounding noise from adding a unit: 40.004 becomes 40, not 41.
            int h = static_cast<int>(std::ceil(l.printedSize.y - 0.01f));
            if (freely) {
                SetSize(static_cast<int>(std::ceil(l.printedSize.x - 0.01f)), h);
            } else {
                SetHeight(h);
            }
            resizing_ = false;
            break;
        }
        case Overflow::ClampContent: {
            Build(static_cast<float>(fontSize_), static_cast<float>(Width()), l);
            limitLines(l);
            size_t fit = 0;
            // Counts the lines that fit whole, leaving out the spacing after the last. With a line
            // height of 24, spacing 4 and a box of 44, two lines need 44 and fit, while three need
            // 68. A box lower than one line keeps none.
            while (fit < l.lines.size() &&
                   static_cast<float>(fit + 1) * l.lineHeight - spacingY_ <= static_cast<float>(Height()) + 0.5f) {
                ++fit;
            }
            Truncate(l, fit, spacingY_);
            // A line wider than the box (one long word) is cut at the box's edge.
            for (Line& line : l.lines) {
                // Place has not run yet, so run.x still counts from the line's start and compares
                // directly with the width. A run that starts inside the box stays whole.
                auto past = std::find_if(line.runs.begin(), line.runs.end(),
                                         [&](const Run& run) { return run.x >= static_cast<float>(Width()); });
                Cut(line.runs, static_cast<size_t>(past - line.runs.begin()), spareRuns_);
            }
            break;
        }
        case Overflow::ShrinkContent: {
            // Each size is wrapped anew, because smaller glyphs break at other places. Lines over
            // maxLines_ are dropped before the test and so do not force a smaller size. If nothing
            // fits, the layout at size 1 stays.
            for (int size = fontSize_; size >= 1; --size) {
                k = static_cast<float>(size) / static_cast<float>(fontSize_);
                Build(static_cast<float>(size), static_cast<float>(Width()), l);
                limitLines(l);
                if (l.printedSize.x <= Width() + 0.5f && l.printedSize.y <= Height() + 0.5f) break;
            }
            break;
        }
    }
    // Runs after the cases above, since the resizing modes change the rectangle it aligns to.
    Place(l);
    dirty_ = false;
    fontGeneration_ = Fonts::Generation();
    laidOutPivot_ = GetPivot();
}

glm::vec2 Label::PrintedSize() {
    // May resize the widget in the two resizing modes.
    UpdateLayout();
    return layout_.printedSize;
}

const Label::Layout& Label::GetLayout() {
    UpdateLayout();
    return layout_;
}

void Label::SetCaret(int index, int from, int to, glm::vec4 caretColor, glm::vec4 selectionColor) {
    caretIndex_ = index;
    // Ordered here, so a selection may be given backwards. The layout is untouched, as only Fill
    // reads these values.
    selFrom_ = std::min(from, to);
    selTo_ = std::max(from, to);
    caretColor_ = caretColor;
    selectionColor_ = selectionColor;
}

glm::vec2 Label::CaretPosition(int index) {
    UpdateLayout();
    // No lines are left when clamping found room for none; the caret then sits at the box's top
    // left corner.
    if (layout_.lines.empty() || layout_.caretX.empty()) return {LocalRect().xMin, LocalRect().yMax};
    index = std::clamp(index, 0, static_cast<int>(layout_.caretX.size()) - 1);
    int li = std::clamp(layout_.caretLine[index], 0, static_cast<int>(layout_.lines.size()) - 1);
    const Line& line = layout_.lines[li];
    // caretX counts from the line's start even after Place, hence the added left.
    return {line.left + layout_.caretX[index], line.top};
}

void Label::Fill(const DrawContext& ctx) const {
    const Transform& t = GetTransform();
    auto toWindowRect = [&](const Rect& local) {
        Rect s = LocalToScreen(t, local);
        // Window y runs down from the top: with a screen height of 600, a top edge at 580 becomes
        // 20.
        return render::RectCommand{s.xMin, ctx.screenHeight - s.yMax, s.Width(), s.Height(), {}};
    };
    const float lh = layout_.lineHeight;
    // The height of a line without its spacing, scaled to the size in use, so that selection and
    // caret leave the gap between lines free.
    const float textH = layout_.fontSize > 0 ? layout_.lineHeight - spacingY_ * (layout_.fontSize / fontSize_) : lh;
    if (caretIndex_ >= 0 && selTo_ > selFrom_) {
        for (const Line& line : layout_.lines) {
            // Clips the selection to this line: [2, 8) on a line holding 5 to 10 gives 5 to 8.
            int a = std::max(selFrom_, line.firstChar), b = std::min(selTo_, line.endChar);
            if (b <= a) continue;
            Rect local{line.left + layout_.caretX[a], line.top - textH, line.left + layout_.caretX[b], line.top};
            auto rc = toWindowRect(local);
            // Only the alpha of the drawing colour applies, so the selection fades with the label
            // but keeps its own tint.
            rc.color = selectionColor_ * glm::vec4(1, 1, 1, ctx.color.a);
            ctx.Add(rc);
        }
    }
    size_t runs = 0;
    // Counted first so that a label without runs adds no text command; the loop below then never
    // touches the null cmd.
    for (const Line& line : layout_.lines) runs += line.runs.size();
    // Written into the list's command in place, so that text already there keeps its buffer.
    render::TextCommand* cmd = runs > 0 ? &ctx.Add<render::TextCommand>() : nullptr;
    if (cmd) {
        // The cast relies on both enums giving their effects the same values.
        cmd->effect = static_cast<render::TextCommand::Effect>(effect_);
        cmd->effectColor = effectColor_ * glm::vec4(1, 1, 1, ctx.color.a);
        cmd->effectDistance = effectDistance_ * ctx.scale;
    }
    for (const Line& line : layout_.lines) {
        for (const Run& run : line.runs) {
            glm::vec3 world = t.TransformPoint({run.x, line.top, 0.f});
            render::TextRunCommand& rc = ctx.list.AddRun(*cmd);
            rc.text = run.text;
            glm::vec2 win = ctx.ToWindow({world.x, world.y});
            rc.x = win.x;
            rc.y = win.y;
            rc.size = layout_.fontSize * ctx.scale;
            // A markup colour replaces the label's colour but is still multiplied by its alpha, so
            // coloured words fade along with the rest.
            rc.color = run.style.hasColor ? glm::vec4(glm::vec3(run.style.color), run.style.color.a * ctx.color.a)
                                          : ctx.color;
            rc.bold = run.style.bold || (fontStyle_ & kBold);
            rc.italic = run.style.italic || (fontStyle_ & kItalic);
            rc.underline = run.style.underline;
            rc.strike = run.style.strike;
        }
    }
    // The caret blinks on real time: half a second shown, half hidden.
    if (caretIndex_ >= 0 && std::fmod(Time::RealTime(), 1.0) < 0.5 && !layout_.caretX.empty()) {
        // SetCaret does not check the index against the text, so it is limited here.
        int index = std::clamp(caretIndex_, 0, static_cast<int>(layout_.caretX.size()) - 1);
        int li = std::clamp(layout_.caretLine[index], 0, static_cast<int>(layout_.lines.size()) - 1);
        if (!layout_.lines.empty()) {
            const Line& line = layout_.lines[li];
            float x = line.left + layout_.caretX[index];
            // At least one unit wide: size 20 gives 1.6, while size 10 would give 0.8 and is
            // raised to 1.
            float w = std::max(1.f, layout_.fontSize * 0.08f);
            auto rc = toWindowRect({x, line.top - textH, x + w, line.top});
            rc.color = caretColor_ * glm::vec4(1, 1, 1, ctx.color.a);
            ctx.Add(rc);
        }
    }
}

void Label::Deserialize(content::Fields& f) {
    Widget::Deserialize(f);
    f.Get("text", text_);
    f.Get("fontSize", fontSize_);
    // Fields are read past the setters, so the lower limit is applied again. maxWidth_ and
    // maxLines_ need none, as a negative value fails their > 0 tests and acts like 0.
    fontSize_ = std::max(1, fontSize_);
    f.Get("spacingX", spacingX_);
    f.Get("spacingY", spacingY_);
    // The names stand in the order of the enumerators in Label.h; keep the two lists in step.
    ReadEnum(f, "alignment", alignment_, {"Automatic", "Left", "Center", "Right"});
    ReadEnum(f, "overflow", overflow_, {"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"});
    f.Get("maxWidth", maxWidth_);
    f.Get("maxLines", maxLines_);
    f.Get("supportEncoding", supportEncoding_);
    ReadEnum(f, "fontStyle", fontStyle_, {"Regular", "Bold", "Italic", "BoldItalic"});
    ReadEnum(f, "effect", effect_, {"None", "Shadow", "Outline"});
    ReadColor(f, "effectColor", effectColor_);
    f.Get("effectDistance", effectDistance_);
    dirty_ = true;
}

}  // namespace engine::ui
