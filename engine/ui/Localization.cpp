/*
 * Keeps the translated texts of the whole process and puts them into labels. CSV and JSON tables
 * are both turned into rows of strings, which AddRows merges into one shared state that Get reads.
 * SetLanguage changes the language and emits a signal; each Localize component connects to it in
 * Awake and rewrites its label when it fires. ComposeText and SetKeyText are the way in from code,
 * adding such a component to the label's object if it has none.
 */
#include "engine/ui/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Application.h"
#include "engine/system/Format.h"
#include "engine/system/Log.h"
#include "engine/ui/Label.h"

ENGINE_COMPONENT_NAMED(engine::ui::Localize, "UILocalize", UILocalize)

namespace engine::ui {

namespace {
// One key's texts. The first language is kept per entry because merged tables may start with
// different ones, and Get falls back to it.
struct Entry {
    std::map<std::string, std::string, std::less<>> texts;  // language -> text
    std::string first;  // the first language of the table it came from
};
struct State {
    std::vector<std::string> languages;
    std::string language;
    std::map<std::string, Entry, std::less<>> entries;
    // Keys and formats already warned about, so that a text read every frame logs once.
    std::set<std::string, std::less<>> reportedKeys;
    std::set<std::string, std::less<>> reportedFormats;
    Signal<const std::string&> changed;
};
State& S() {
    // Built on first use, so it is ready even for calls made during static initialization.
    static State s;
    return s;
}

// RFC 4180-style records; a line break inside quotes belongs to the field.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // any tells a record that has begun from a blank line: blank lines give no row, while a line
    // holding just "" gives a row with one empty field.
    bool quoted = false, any = false;
    // A byte order mark would otherwise stick to the first cell, and AddRows would not recognise
    // KEY.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one: "a ""b""" reads as a "b".
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; in ab"c it is an ordinary character.
        if (c == '"' && field.empty()) {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            // Set after a comma too, so "a," ends as two fields, the second one empty.
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line break, and a lone CR or LF also ends the record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last record needs no line break after it. A quote left open also ends here, with the
    // rest of the text in its field.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}
}  // namespace

// Checks the header before touching the state, so a rejected table changes nothing.
bool Localization::AddRows(const std::vector<std::vector<std::string>>& rows, std::string_view source) {
    State& s = S();
    if (rows.empty() || rows[0].size() < 2 || rows[0][0] != "KEY") {
        log::Error(std::string(source) + ": a localization table starts with KEY and one column per language");
        return false;
    }
    const auto& header = rows[0];
    for (size_t c = 1; c < header.size(); ++c) {
        // Languages keep the order in which they first appeared, across all tables.
        if (std::find(s.languages.begin(), s.languages.end(), header[c]) == s.languages.end()) {
            s.languages.push_back(header[c]);
        }
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.empty() || row[0].empty()) continue;
        if (row.size() > header.size()) {
            // The number counts from 1 with the header as row 1. Blank CSV lines are not rows, so
            // it can be lower than the line in the file.
            log::Warning(std::string(source) + ": row " + std::to_string(r + 1) + " ('" + row[0] +
                         "') has more fields than languages; the extra ones are ignored");
        }
        // The whole entry is replaced, not merged by language: if a later table has only Russian
        // for a key, the English text of an earlier one is gone.
        Entry e;
        e.first = header[1];
        // A short row leaves its last languages without a text, and Get then falls back.
        for (size_t c = 1; c < header.size() && c < row.size(); ++c) e.texts[header[c]] = row[c];
        s.entries[row[0]] = std::move(e);
    }
    // The first table loaded picks the language directly, without firing the change signal.
    if (s.language.empty() && !s.languages.empty()) s.language = s.languages.front();
    return true;
}

bool Localization::LoadCsv(std::string_view text, std::string_view source) { return AddRows(ParseCsv(text), source); }

// Rebuilds the object as rows in the CSV layout, so both formats share the checks and merging in
// AddRows.
bool Localization::LoadJson(std::string_view text, std::string_view source) {
    // With exceptions turned off, malformed input comes back as a discarded value, which the next
    // test catches.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("KEY") || !doc["KEY"].is_array()) {
        log::Error(std::string(source) + ": expected {\"KEY\": [languages...], KEY: [texts...], ...}");
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header{"KEY"};
    // A name that is not a string becomes an empty one, so the later columns keep their places.
    for (const auto& l : doc["KEY"]) header.push_back(l.is_string() ? l.get<std::string>() : std::string());
    rows.push_back(std::move(header));
    for (auto& [key, value] : doc.items()) {
        if (key == "KEY") continue;
        std::vector<std::string> row{key};
        // A plain string counts as the text of the first language.
        if (value.is_string()) {
            row.push_back(value.get<std::string>());
        } else if (value.is_array()) {
            for (const auto& t : value) row.push_back(t.is_string() ? t.get<std::string>() : std::string());
        } else {
            // A value of another kind costs only its own key; the table still loads and the result
            // is unaffected.
            log::Warning(std::string(source) + ": /" + key + ": expected a text or a list of texts");
            continue;
        }
        rows.push_back(std::move(row));
    }
    return AddRows(rows, source);
}

// Adds to what is already loaded, since nothing is cleared first. Returns false when the folder is
// missing, holds no tables, or any table fails.
bool Localization::LoadFromContent(const content::Content& content) {
    namespace fs = std::filesystem;
    fs::path dir = content.Root() / "localization";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".csv" || ext == ".json")) files.push_back(e.path());
    }
    // Directory order is unspecified, and a later table replaces entries of an earlier one;
    // sorting makes the winner the same everywhere.
    std::sort(files.begin(), files.end());
    bool ok = !files.empty();
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string source = "content/localization/" + file.filename().string();
        // ok stands last so that the remaining files are still loaded after one has failed.
        ok = (file.extension() == ".csv" ? LoadCsv(ss.str(), source) : LoadJson(ss.str(), source)) && ok;
    }
    return ok;
}

// Connections to the change signal survive, so existing Localize components keep following the
// language. With the language empty, the next table loaded picks it again.
void Localization::Clear() {
    State& s = S();
    s.languages.clear();
    s.language.clear();
    s.entries.clear();
    s.reportedKeys.clear();
    s.reportedFormats.clear();
}

bool Localization::Exists(std::string_view key) { return S().entries.count(key) > 0; }

std::string Localization::Get(std::string_view key) {
    State& s = S();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) {
        if (s.reportedKeys.insert(std::string(key)).second) {
            log::Warning("Localization.Get - no text for key '" + std::string(key) + "'");
        }
        return std::string(key);
    }
    const Entry& e = it->second;
    auto t = e.texts.find(s.language);
    // An empty text counts as missing, so an unfilled cell shows the first language instead.
    if (t != e.texts.end() && !t->second.empty()) return t->second;
    auto f = e.texts.find(e.first);
    return f != e.texts.end() ? f->second : std::string();
}

const std::vector<std::string>& Localization::KnownLanguages() { return S().languages; }
const std::string& Localization::Language() { return S().language; }
Signal<const std::string&>& Localization::LanguageChanged() { return S().changed; }
std::string Localization::SystemLanguage() { return Application::SystemLanguage(); }

bool Localization::SetLanguage(std::string_view language) {
    State& s = S();
    if (std::find(s.languages.begin(), s.languages.end(), language) == s.languages.end()) {
        log::Warning("Localization.SetLanguage - unknown language '" + std::string(language) + "'");
        return false;
    }
    // Choosing the current language succeeds but fires no signal.
    if (s.language == language) return true;
    s.language = std::string(language);
    // Handlers get a copy, so one that changes the language or clears the tables does not alter
    // the argument the others receive.
    std::string copy = s.language;
    s.changed.Emit(copy);
    return true;
}

std::string Localization::Format(std::string_view format, const std::vector<std::string>& args) {
    bool missing = false;
    std::string out = FormatPlaceholders(format, args, &missing);
    // insert reports true only for a format not seen before, which limits the warning to once per
    // format text.
    if (missing && S().reportedFormats.insert(std::string(format)).second) {
        log::Warning("Localization.Format - '" + std::string(format) + "' asks for more than its " +
                     std::to_string(args.size()) + " argument(s)");
    }
    return out;
}

// --- Localize ---

void Localize::SetKey(std::string key) {
    key_ = std::move(key);
    // Key and composer exclude each other; a composer left in place would win in Apply.
    compose_ = nullptr;
    Apply();
}

void Localize::SetComposer(std::function<std::string()> compose) {
    compose_ = std::move(compose);
    key_.clear();
    Apply();
}

// With neither key nor composer the label keeps the text it has, and an object without a Label is
// left alone.
void Localize::Apply() {
    if (key_.empty() && !compose_) return;
    if (Label* l = GetGameObject()->GetComponent<Label>()) l->SetText(compose_ ? compose_() : Localization::Get(key_));
}

void Localize::Awake() {
    // The handler holds this, so OnDestroy has to disconnect it before the component goes away.
    connection_ = Localization::LanguageChanged().Connect([this](const std::string&) { Apply(); });
    Apply();
}

void Localize::OnDestroy() { Localization::LanguageChanged().Disconnect(connection_); }

// Only stores the key; the label shows it at the next Apply, such as the one in Awake.
void Localize::Deserialize(content::Fields& f) { f.Get("key", key_); }

namespace {
// Reuses the component already on the object, so a later call replaces the earlier text source
// instead of competing with it. A null label gives null, which makes both callers below do
// nothing.
Localize* LocalizeOf(Label* label) {
    if (!label) return nullptr;
    GameObject* go = label->GetGameObject();
    Localize* l = go->GetComponent<Localize>();
    return l ? l : go->AddComponent<Localize>();
}
}  // namespace

void ComposeText(Label* label, std::function<std::string()> compose) {
    if (Localize* l = LocalizeOf(label)) l->SetComposer(std::move(compose));
}

void SetKeyText(Label* label, std::string key) {
    if (Localize* l = LocalizeOf(label)) l->SetKey(std::move(key));
}

}  // namespace engine::ui
