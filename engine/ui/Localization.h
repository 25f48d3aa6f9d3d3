#pragma once
// Texts by key, one column per language. Tables live in content/localization as CSV
//   KEY,English,Russian
//   GameTitle,Hex Tanks,"Гекс, танки"
// (fields with commas, quotes or line breaks in double quotes, "" for a quote) or JSON
//   {"KEY": ["English", "Russian"], "GameTitle": ["Hex Tanks", "..."]}
// Several tables merge: languages are matched by name, a later table's entry replaces an
// earlier one. A key without a text in the current language falls back to the table's first
// language; an unknown key reads as the key itself (a warning, once per key).
//
// Format replaces "{0}", "{1}", ... with its arguments and "{{" / "}}" with braces; a
// placeholder without an argument stays as it is and is logged once per format text.
// Process-wide, main thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

namespace engine::content {
class Content;
}

namespace engine::ui {

class Label;

class Localization {
public:
    // Loads every .csv and .json table in the content's localization folder, in name order.
    static bool LoadFromContent(const content::Content& content);
    static bool LoadCsv(std::string_view text, std::string_view source);
    static bool LoadJson(std::string_view text, std::string_view source);
    static void Clear();

    static std::string Get(std::string_view key);
    static bool Exists(std::string_view key);

    static const std::vector<std::string>& KnownLanguages();
    // The language texts are read in; the first known one until set.
    static const std::string& Language();
    // False (and logged) for a language no table has; the change signal fires on a change.
    static bool SetLanguage(std::string_view language);
    static Signal<const std::string&>& LanguageChanged();
    // The user's language as the system tells it ("English", "Russian", ...).
    static std::string SystemLanguage();

    static std::string Format(std::string_view format, const std::vector<std::string>& args);
    template <typename... Args>
    static std::string FormatArgs(std::string_view format, const Args&... args) {
        return Format(format, {ToText(args)...});
    }

private:
    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(std::string_view s) { return std::string(s); }
    static std::string ToText(const char* s) { return s ? s : ""; }
    template <typename T>
    static std::string ToText(const T& v) {
        return std::to_string(v);
    }
    static bool AddRows(const std::vector<std::vector<std::string>>& rows, std::string_view source);
};

// Sets the label on the same object to the text of a key, again whenever the language
// changes, from the moment it is made. Registered as UILocalize.
class Localize : public Component {
public:
    std::string_view TypeName() const override { return "UILocalize"; }
    const std::string& Key() const { return key_; }
    void SetKey(std::string key);
    // A text made in code (texts of the table with a price, a count, a name): shown now and
    // made again at each language change, in place of the key.
    void SetComposer(std::function<std::string()> compose);
    bool Composed() const { return static_cast<bool>(compose_); }
    void Apply();
    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string key_;
    std::function<std::string()> compose_;
    Connection connection_;
};

// Gives a label a text that follows the language: the composer runs now and at every change.
// It must hold copies of the values it needs, not the window's fields, since it may run
// after them. A later ComposeText or SetKeyText on the same label replaces it.
void ComposeText(Label* label, std::function<std::string()> compose);
// The same for the plain text of one key.
void SetKeyText(Label* label, std::string key);

}  // namespace engine::ui
