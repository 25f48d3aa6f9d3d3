/*
 * Edits one line of text and mirrors it into a label. The text is kept twice: text_ in code
 * points, which the caret and anchor index, and value_ in UTF-8, which callers and signals
 * receive; SetText keeps the two in step and emits Changed. Focus goes through the event system to
 * OnSelect, which claims the keyboard and records the frame; from the next frame on, Update turns
 * keys into edits. Refresh then redraws the label from the text, caret and focus. Handlers may
 * destroy the input, so Update and Submit hold a Ptr to themselves and test it after emitting.
 */
#include "engine/ui/TextInput.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"

ENGINE_COMPONENT_NAMED(engine::ui::TextInput, "UIInput", UIInput)

namespace engine::ui {

namespace {
// The one input that holds the focus across the program; OnSelect alone writes it.
Ptr<TextInput> gFocused;
bool AsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool AsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
}  // namespace

bool TextInput::Accepts(Validation v, std::u32string_view text, size_t pos, char32_t c) {
    // Control characters are refused under every validation, None included, which keeps tabs and
    // carriage returns out of the line.
    if (c < 0x20 || c == 0x7F) return false;
    auto has = [&](char32_t x) { return text.find(x) != std::u32string_view::npos; };
    switch (v) {
        case Validation::None: return true;
        case Validation::Integer: return AsciiDigit(c) || (c == U'-' && pos == 0 && !has(U'-'));
        case Validation::Float:
            return AsciiDigit(c) || (c == U'.' && !has(U'.')) || (c == U'-' && pos == 0 && !has(U'-'));
        case Validation::Alphanumeric: return AsciiDigit(c) || AsciiLetter(c);
        case Validation::Name:
            if (c == U' ') {
                // A space needs a character before it and no space on either side: in "Ann Lee"
                // another one at position 3 is refused because text[3] is already a space.
                return pos > 0 && text[pos - 1] != U' ' && (pos >= text.size() || text[pos] != U' ');
            }
            // Code points from 0xC0 up pass without a check that they are letters, which lets
            // accented and non-Latin names in.
            return AsciiDigit(c) || AsciiLetter(c) || c == U'_' || c == U'-' || c >= 0xC0;
        case Validation::Email:
            return AsciiDigit(c) || AsciiLetter(c) || std::u32string_view(U"._%+-").find(c) != std::u32string_view::npos ||
                   (c == U'@' && !has(U'@'));
    }
    return false;
}

TextInput* TextInput::FocusedInput() { return gFocused.Get(); }

void TextInput::Awake() {
    if (!label_) {
        if (Label* l = GetGameObject()->GetComponentInChildren<Label>(true)) label_ = l;
    }
    if (Label* l = label_.Get()) {
        l->SetSupportEncoding(false);
        textColor_ = l->Color();
        // Without a colour from the content, the placeholder is the label's own colour at half its
        // alpha.
        if (!hasPlaceholderColor_) placeholderColor_ = glm::vec4(glm::vec3(textColor_), textColor_.a * 0.5f);
    }
    caret_ = anchor_ = static_cast<int>(text_.size());
    Refresh();
}

// A disabled input gets no more updates, so it must hand back the keyboard here.
void TextInput::OnDisable() { Unfocus(); }

void TextInput::SetValue(std::string value) {
    std::u32string t = DecodeUtf8(value);
    // The cut is made in code points, before SetText, so Changed reports the shortened value.
    if (characterLimit_ > 0 && t.size() > static_cast<size_t>(characterLimit_)) t.resize(characterLimit_);
    SetText(std::move(t));
    caret_ = anchor_ = static_cast<int>(text_.size());
    Refresh();
}

void TextInput::SetPlaceholder(std::string text) {
    placeholder_ = std::move(text);
    Refresh();
}

void TextInput::SetCharacterLimit(int n) {
    characterLimit_ = std::max(0, n);
    if (characterLimit_ > 0 && text_.size() > static_cast<size_t>(characterLimit_)) {
        SetText(text_.substr(0, characterLimit_));
        // Clamps the caret to the shortened text and drops the selection: a caret at 8 moves to 5
        // under a limit of 5.
        SetCaretPosition(caret_);
    }
}

void TextInput::SetInputType(InputType t) {
    inputType_ = t;
    Refresh();
}

bool TextInput::IsFocused() const { return focused_; }

void TextInput::Focus() {
    if (!IsActiveAndEnabled()) return;
    EventSystem::SetSelected(GetGameObject());
    if (!focused_) OnSelect(true);  // without an event system the input still takes the focus
}

void TextInput::Unfocus() {
    if (EventSystem::Selected() == GetGameObject()) EventSystem::SetSelected(nullptr);
    if (focused_) OnSelect(false);
}

void TextInput::OnSelect(bool selected) {
    // Focus and Unfocus may reach this both through the event system and directly; the second call
    // ends here.
    if (selected == focused_) return;
    focused_ = selected;
    if (selected) {
        // The former holder gives up first, while gFocused still names it; otherwise two inputs
        // would count as focused.
        if (TextInput* other = gFocused.Get(); other && other != this) other->Unfocus();
        gFocused = this;
        Input::SetKeyboardOwner(this, keepFocusOnSubmit_);
        // Update skips this frame, so the key press that moved the focus here, such as Tab, is not
        // handled a second time by this input.
        focusFrame_ = Time::FrameCount();
        caret_ = anchor_ = static_cast<int>(text_.size());
    } else if (gFocused.Get() == this) {
        // Cleared only while it still names this input, so a late deselection cannot wipe
        // another's focus.
        gFocused.Reset();
    }
    if (!selected) Input::ReleaseKeyboard(this);
    Refresh();
}

void TextInput::SetCaretPosition(int index) {
    caret_ = anchor_ = std::clamp(index, 0, static_cast<int>(text_.size()));
    Refresh();
}

void TextInput::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(text_.size());
    Refresh();
}

// Leaves the caret alone: callers that shorten the text must move it themselves. An unchanged
// value emits nothing.
void TextInput::SetText(std::u32string text) {
    text_ = std::move(text);
    std::string v = EncodeUtf8(text_);
    if (v == value_) return;
    value_ = std::move(v);
    Ptr<Component> self(this);
    Changed.Emit(value_);
}

void TextInput::EraseSelection() {
    int a = SelectionStart(), b = SelectionEnd();
    if (a == b) return;
    std::u32string t = text_;
    t.erase(a, b - a);
    // Set before SetText, so a Changed handler that reads the caret finds it inside the new text.
    caret_ = anchor_ = a;
    SetText(std::move(t));
}

// Works on a copy and commits once, so a paste emits Changed at most once. The selection goes
// first, which frees room under the limit. Each character is then judged against the text built so
// far, and a refused one is skipped without ending the rest: with Integer and an empty text, "1a2"
// gives "12" and the caret at 2.
void TextInput::Insert(std::string_view utf8) {
    std::u32string add = DecodeUtf8(utf8);
    if (add.empty()) return;
    std::u32string t = text_;
    int a = SelectionStart(), b = SelectionEnd();
    t.erase(a, b - a);
    size_t pos = static_cast<size_t>(a);
    for (char32_t c : add) {
        if (characterLimit_ > 0 && t.size() >= static_cast<size_t>(characterLimit_)) break;
        if (!Accepts(validation_, t, pos, c)) continue;
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(pos), c);
        ++pos;
    }
    caret_ = anchor_ = static_cast<int>(pos);
    SetText(std::move(t));
    Refresh();
}

void TextInput::Submit() {
    Ptr<Component> self(this);
    Submitted.Emit(value_);
    // The Submitted handler may have destroyed this input, for instance by closing its dialog.
    if (self && !keepFocusOnSubmit_) Unfocus();
}

void TextInput::MoveFocus(bool backwards) {
    TextInput* next = nullptr;
    // The explicit target serves forward moves only; backwards, or when it has no input, the
    // hierarchy order decides.
    if (GameObject* target = selectOnTab_.Get(); target && !backwards) next = target->GetComponent<TextInput>();
    if (!next) {
        std::vector<TextInput*> all;
        for (GameObject* root : GetGameObject()->GetWorld().Roots()) {
            for (TextInput* t : root->GetComponentsInChildren<TextInput>()) {
                if (t->Enabled()) all.push_back(t);
            }
        }
        auto it = std::find(all.begin(), all.end(), this);
        if (all.size() < 2 || it == all.end()) return;
        size_t i = static_cast<size_t>(it - all.begin());
        // Wraps at both ends. Adding size - 1 steps back without going below zero in unsigned
        // arithmetic: of three inputs, index 0 backwards gives 2 % 3 = 2.
        next = all[backwards ? (i + all.size() - 1) % all.size() : (i + 1) % all.size()];
    }
    if (next && next != this) next->Focus();
}

void TextInput::Update() {
    if (!focused_ || Time::FrameCount() == focusFrame_) return;
    Input::KeyboardReader reader(this);
    Ptr<Component> self(this);
    bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    bool changed = false;
    // With Ctrl held, typed text is ignored, so shortcuts do not also insert their letters.
    if (!Input::InputString().empty() && !ctrl) {
        Insert(Input::InputString());
        if (!self) return;
        changed = true;
    }
    // The input method's text in the making shows at the caret; it is not the value until the
    // method commits it as typed text.
    if (Input::CompositionString() != composition_) {
        composition_ = Input::CompositionString();
        Refresh();
    }
    // Shift leaves the anchor where it was, so the selection stretches between it and the moving
    // caret; without Shift it collapses.
    auto moveTo = [&](int index) {
        caret_ = std::clamp(index, 0, static_cast<int>(text_.size()));
        if (!shift) anchor_ = caret_;
        changed = true;
    };
    if (ctrl && Input::GetKeyDown(KeyCode::A)) {
        SelectAll();
    }
    // A password is never put on the clipboard, and an empty selection leaves the clipboard as it
    // was.
    if (ctrl && (Input::GetKeyDown(KeyCode::C) || Input::GetKeyDown(KeyCode::X)) &&
        inputType_ != InputType::Password && SelectionEnd() > SelectionStart()) {
        Application::SetClipboardText(EncodeUtf8(text_.substr(SelectionStart(), SelectionEnd() - SelectionStart())));
        if (Input::GetKeyDown(KeyCode::X)) EraseSelection();
        changed = true;
    }
    if (ctrl && Input::GetKeyDown(KeyCode::V)) {
        std::string clip = Application::ClipboardText();
        // The field has one line, so line feeds become spaces, which the validation may still
        // refuse. The carriage return of a CR LF pair is dropped by Accepts.
        std::replace(clip.begin(), clip.end(), '\n', ' ');
        Insert(clip);
        changed = true;
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) {
        if (SelectionEnd() > SelectionStart()) {
            EraseSelection();
        } else if (caret_ > 0) {
            std::u32string t = text_;
            t.erase(static_cast<size_t>(caret_ - 1), 1);
            // The caret steps back before SetText for the same reason as in EraseSelection. In
            // "abcd" with the caret at 2, 'b' goes and the caret lands on 1.
            caret_ = anchor_ = caret_ - 1;
            SetText(std::move(t));
        }
        changed = true;
    }
    if (Input::GetKeyDown(KeyCode::Delete)) {
        if (SelectionEnd() > SelectionStart()) {
            EraseSelection();
        } else if (caret_ < static_cast<int>(text_.size())) {
            std::u32string t = text_;
            // Removes the character after the caret, so the caret index stays valid as it is.
            t.erase(static_cast<size_t>(caret_), 1);
            SetText(std::move(t));
        }
        changed = true;
    }
    // The edits above may have run Changed handlers; the movement keys below need a living input.
    if (!self) return;
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        // A plain arrow key with a selection jumps to the selection's edge instead of stepping by
        // one.
        if (!shift && SelectionEnd() > SelectionStart()) {
            moveTo(SelectionStart());
        } else {
            moveTo(caret_ - 1);
        }
    }
    if (Input::GetKeyDown(KeyCode::RightArrow)) {
        if (!shift && SelectionEnd() > SelectionStart()) {
            moveTo(SelectionEnd());
        } else {
            moveTo(caret_ + 1);
        }
    }
    if (Input::GetKeyDown(KeyCode::Home)) moveTo(0);
    if (Input::GetKeyDown(KeyCode::End)) moveTo(static_cast<int>(text_.size()));
    if (changed) Refresh();
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
        Submit();
        // Submitting may have given up the focus or destroyed the input, so no further key is
        // handled.
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) {
        Ptr<Component> self(this);
        Unfocus();
        if (self) Cancelled.Emit();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Tab)) MoveFocus(shift);
}

void TextInput::Refresh() {
    Label* l = label_.Get();
    if (!l) return;
    bool showPlaceholder = text_.empty() && !focused_;
    if (showPlaceholder) {
        l->SetText(placeholder_);
        l->SetColor(placeholderColor_);
    } else if (focused_ && !composition_.empty() && inputType_ != InputType::Password) {
        // Decoded only to count characters, since the caret is not in bytes. With "abcd", the
        // caret at 2 and three composed characters, the label marks 2 to 5 and draws its caret at
        // 5; caret_ itself stays at 2.
        const std::u32string shown = DecodeUtf8(composition_);
        l->SetText(EncodeUtf8(text_.substr(0, caret_)) + composition_ + EncodeUtf8(text_.substr(caret_)));
        l->SetColor(textColor_);
        // The caret after the composed part, which shows as selected.
        const int end = caret_ + static_cast<int>(shown.size());
        l->SetCaret(end, caret_, end, caretColor_, selectionColor_);
        return;
    } else {
        // One asterisk per code point, not per byte, so caret positions fit the masked text as
        // well.
        l->SetText(inputType_ == InputType::Password ? std::string(text_.size(), '*') : value_);
        l->SetColor(textColor_);
    }
    if (focused_) {
        l->SetCaret(caret_, SelectionStart(), SelectionEnd(), caretColor_, selectionColor_);
    } else {
        l->HideCaret();
    }
}

void TextInput::Deserialize(content::Fields& f) {
    std::string value;
    if (f.Get("value", value)) {
        // Both forms are written directly, so loading emits no Changed; Awake puts the caret at
        // the end.
        text_ = DecodeUtf8(value);
        value_ = value;
    }
    f.Get("placeholder", placeholder_);
    f.Get("characterLimit", characterLimit_);
    ReadEnum(f, "validation", validation_, {"None", "Integer", "Float", "Alphanumeric", "Name", "Email"});
    ReadEnum(f, "inputType", inputType_, {"Standard", "Password"});
    f.Get("keepFocusOnSubmit", keepFocusOnSubmit_);
    f.GetComponent("label", label_);
    f.GetObject("selectOnTab", selectOnTab_);
    // The flag stops Awake from replacing this colour with the one derived from the label.
    if (ReadColor(f, "placeholderColor", placeholderColor_)) hasPlaceholderColor_ = true;
    ReadColor(f, "caretColor", caretColor_);
    ReadColor(f, "selectionColor", selectionColor_);
}

}  // namespace engine::ui
