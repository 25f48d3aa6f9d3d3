#pragma once
// A one-line text field: its label shows the value, the placeholder while empty and not
// focused, or asterisks for a password. It takes the focus when it is selected (pressed,
// or Select()), and while focused it edits with the typed text and the keys: Backspace,
// Delete, Left/Right (with Shift to select), Home/End, Ctrl+A/C/X/V, Return or keypad
// Enter to submit, Escape to give the focus up, Tab and Shift+Tab to move the focus to the
// next or previous input (selectOnTab when set, else the order of the hierarchy).
// Validation filters every typed or pasted character:
//   Integer       digits, a minus sign in front
//   Float         digits, one point, a minus sign in front
//   Alphanumeric  ASCII letters and digits
//   Name          letters, digits, '_' and '-', single spaces between words
//   Email         letters, digits and . _ % + - and one '@', no spaces
// characterLimit > 0 caps the number of characters. While focused, the input method's text in
// the making (Input::CompositionString) shows at the caret, selected, until it is committed as
// typed text. Registered as UIInput.
#include <string>

#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"

namespace engine::ui {

class TextInput : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UIInput"; }
    enum class Validation { None, Integer, Float, Alphanumeric, Name, Email };
    enum class InputType { Standard, Password };

    const std::string& Value() const { return value_; }
    // Sets the value as given (no validation; the limit applies); Changed fires on a change.
    void SetValue(std::string value);
    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(std::string text);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    Validation GetValidation() const { return validation_; }
    void SetValidation(Validation v) { validation_ = v; }
    InputType GetInputType() const { return inputType_; }
    void SetInputType(InputType t);
    bool KeepFocusOnSubmit() const { return keepFocusOnSubmit_; }
    void SetKeepFocusOnSubmit(bool on) { keepFocusOnSubmit_ = on; }
    Label* GetLabel() const { return label_.Get(); }

    bool IsFocused() const;
    void Focus();
    void Unfocus();
    // Caret and selection, in characters.
    int CaretPosition() const { return caret_; }
    void SetCaretPosition(int index);
    int SelectionStart() const { return std::min(anchor_, caret_); }
    int SelectionEnd() const { return std::max(anchor_, caret_); }
    void SelectAll();
    // Types text at the caret as if the player did (validation and limit apply).
    void Insert(std::string_view utf8);

    // Whether a character may be added to a text at a position under a validation.
    static bool Accepts(Validation v, std::u32string_view text, size_t position, char32_t c);
    // The input that has the focus; null when none.
    static TextInput* FocusedInput();

    Signal<const std::string&> Submitted;
    Signal<const std::string&> Changed;
    // Escape gave the focus up (after the focus is gone).
    Signal<> Cancelled;

    void OnSelect(bool selected) override;
    void OnCancel() override {}
    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Refresh();
    void EraseSelection();
    void SetText(std::u32string text);
    void MoveFocus(bool backwards);
    void Submit();

    std::u32string text_;
    std::string composition_;  // the input method's uncommitted text shown at the caret
    std::string value_;
    std::string placeholder_;
    int characterLimit_ = 0;
    Validation validation_ = Validation::None;
    InputType inputType_ = InputType::Standard;
    bool keepFocusOnSubmit_ = false;
    Ptr<Label> label_;
    Ptr<GameObject> selectOnTab_;
    glm::vec4 textColor_{1.f};
    glm::vec4 placeholderColor_{1.f, 1.f, 1.f, 0.5f};
    bool hasPlaceholderColor_ = false;
    glm::vec4 caretColor_{1.f};
    glm::vec4 selectionColor_{0.35f, 0.55f, 1.f, 0.55f};
    int caret_ = 0;
    int anchor_ = 0;
    bool focused_ = false;
    uint64_t focusFrame_ = 0;
};

}  // namespace engine::ui
