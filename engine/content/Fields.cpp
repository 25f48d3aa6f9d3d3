/*
 * Reads typed values out of one JSON object for a component, testing the type before converting,
 * so that a bad value is logged and the target keeps what it had. Getters reach their value
 * through Find, which also notes the key in used_. ReportUnused later compares the object's keys
 * with that set, so it belongs after the last getter. Vector and list getters fill a temporary and
 * assign it only when every element has passed.
 */
#include "engine/content/Fields.h"

#include "engine/system/Log.h"

namespace engine::content {

// fields_ is a reference, so the JSON passed in must outlive this object. root may be null;
// GetObject then reports an error for any path it is given.
Fields::Fields(const nlohmann::json& fields, std::string file, std::string jsonPath, GameObject* root)
    : fields_(fields), file_(std::move(file)), jsonPath_(std::move(jsonPath)), root_(root) {}

// Does not mark the key as used, so a key that is only tested here still draws the unknown-field
// warning.
bool Fields::Has(std::string_view key) const { return fields_.is_object() && fields_.contains(key); }

const nlohmann::json* Fields::Find(std::string_view key) {
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(key);
    if (it == fields_.end()) return nullptr;
    // Marked before the caller checks the type, so a value of the wrong type gives its error
    // without an unknown-field warning on top.
    used_.emplace(key);
    return &*it;
}

// Counts as a read, but leaves the type check to the caller. Null means the key is absent; a JSON
// null gives a valid pointer.
const nlohmann::json* Fields::Raw(std::string_view key) { return Find(key); }

void Fields::Error(std::string_view key, std::string_view message) const {
    ++errors_;
    log::Error(file_ + ": " + jsonPath_ + "/" + std::string(key) + ": " + std::string(message));
}

bool Fields::Get(std::string_view key, int& out) {
    const auto* v = Find(key);
    if (!v) return false;
    // The type test comes first because get throws on a value that is not a number. Reading as
    // long long allows the range test before narrowing: 3000000000 is refused here, while the long
    // long getter accepts it. 3.0 is refused too, being stored as a float.
    if (!v->is_number_integer() || v->get<long long>() < INT32_MIN || v->get<long long>() > INT32_MAX) {
        Error(key, "expected a 32-bit integer");
        return false;
    }
    out = v->get<int>();
    return true;
}

bool Fields::Get(std::string_view key, long long& out) {
    const auto* v = Find(key);
    if (!v) return false;
    if (!v->is_number_integer()) {
        Error(key, "expected an integer");
        return false;
    }
    out = v->get<long long>();
    return true;
}

bool Fields::Get(std::string_view key, double& out) {
    const auto* v = Find(key);
    if (!v) return false;
    if (!v->is_number()) {
        Error(key, "expected a number");
        return false;
    }
    out = v->get<double>();
    return true;
}

bool Fields::Get(std::string_view key, float& out) {
    double d = 0;
    // The double getter has already logged a wrong type, so nothing is reported again here.
    if (!Get(key, d)) return false;
    out = static_cast<float>(d);
    return true;
}

bool Fields::Get(std::string_view key, bool& out) {
    const auto* v = Find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Error(key, "expected true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool Fields::Get(std::string_view key, std::string& out) {
    const auto* v = Find(key);
    if (!v) return false;
    if (!v->is_string()) {
        Error(key, "expected a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

template <typename T>
bool Fields::GetVector(std::string_view key, T& out, size_t n) {
    const auto* v = Find(key);
    if (!v) return false;
    // n must be the component count of T, since tmp is indexed up to n - 1. Both shorter and
    // longer arrays are refused.
    if (!v->is_array() || v->size() != n) {
        Error(key, "expected an array of " + std::to_string(n) + " numbers");
        return false;
    }
    T tmp{};
    for (size_t i = 0; i < n; ++i) {
        if (!(*v)[i].is_number()) {
            Error(key, "expected an array of " + std::to_string(n) + " numbers");
            return false;
        }
        tmp[static_cast<glm::length_t>(i)] = (*v)[i].get<float>();
    }
    out = tmp;
    return true;
}

bool Fields::Get(std::string_view key, glm::vec2& out) { return GetVector(key, out, 2); }
bool Fields::Get(std::string_view key, glm::vec3& out) { return GetVector(key, out, 3); }
bool Fields::Get(std::string_view key, glm::vec4& out) { return GetVector(key, out, 4); }

namespace {
template <typename T, typename Check>
bool GetList(Fields& f, const nlohmann::json* v, std::string_view key, std::vector<T>& out, Check check,
             const char* what) {
    if (!v) return false;
    if (!v->is_array()) {
        f.Error(key, std::string("expected an array of ") + what);
        return false;
    }
    std::vector<T> tmp;
    tmp.reserve(v->size());
    for (const auto& e : *v) {
        // The check must accept only what get<T> can convert, because a failed conversion throws.
        // One bad element rejects the whole list.
        if (!check(e)) {
            f.Error(key, std::string("expected an array of ") + what);
            return false;
        }
        tmp.push_back(e.template get<T>());
    }
    // An empty array gets here too: it empties out and returns true, unlike a missing key, which
    // leaves the default.
    out = std::move(tmp);
    return true;
}
}  // namespace

bool Fields::Get(std::string_view key, std::vector<int>& out) {
    return GetList(*this, Find(key), key, out, [](const nlohmann::json& e) { return e.is_number_integer(); },
                   "integers");
}
bool Fields::Get(std::string_view key, std::vector<float>& out) {
    return GetList(*this, Find(key), key, out, [](const nlohmann::json& e) { return e.is_number(); }, "numbers");
}
bool Fields::Get(std::string_view key, std::vector<std::string>& out) {
    return GetList(*this, Find(key), key, out, [](const nlohmann::json& e) { return e.is_string(); }, "strings");
}

bool Fields::GetObject(std::string_view key, Ptr<GameObject>& out) {
    std::string path;
    if (!Get(key, path)) return false;
    // Tested after the read, so a component without this key gives no error even when there is no
    // root.
    if (!root_) {
        Error(key, "no object to resolve the path against");
        return false;
    }
    if (path.empty() || path == ".") {
        out = Ptr<GameObject>(root_);
        return true;
    }
    Transform* t = root_->GetTransform().Find(path);
    if (!t) {
        Error(key, "no object at '" + path + "'");
        return false;
    }
    out = Ptr<GameObject>(t->GetGameObject());
    return true;
}

void Fields::ReportUnused() const {
    if (!fields_.is_object()) return;
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        // Only the top-level keys are compared; keys inside a nested value read with Raw are not
        // looked at.
        if (!used_.count(it.key())) log::Warning(file_ + ": " + jsonPath_ + "/" + it.key() + ": unknown field");
    }
}

}  // namespace engine::content
