#pragma once
// The serialised fields of one component in a content file, handed to
// Component::Deserialize. Every getter leaves the target unchanged and reports
// an error naming the file and the JSON path when the value has the wrong type;
// a missing key is not an error (the component keeps its default). Keys that no
// getter asked for are reported as warnings when the component is done, which
// catches misspelt field names.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine::content {

class Fields {
public:
    // root: the object paths of GetObject are relative to it.
    Fields(const nlohmann::json& fields, std::string file, std::string jsonPath, GameObject* root);

    bool Has(std::string_view key) const;
    const nlohmann::json* Raw(std::string_view key);

    bool Get(std::string_view key, int& out);
    bool Get(std::string_view key, long long& out);
    bool Get(std::string_view key, float& out);
    bool Get(std::string_view key, double& out);
    bool Get(std::string_view key, bool& out);
    bool Get(std::string_view key, std::string& out);
    bool Get(std::string_view key, glm::vec2& out);
    bool Get(std::string_view key, glm::vec3& out);
    bool Get(std::string_view key, glm::vec4& out);
    bool Get(std::string_view key, std::vector<int>& out);
    bool Get(std::string_view key, std::vector<float>& out);
    bool Get(std::string_view key, std::vector<std::string>& out);

    template <typename E>
        requires std::is_enum_v<E>
    bool Get(std::string_view key, E& out) {
        int v = 0;
        if (!Get(key, v)) return false;
        out = static_cast<E>(v);
        return true;
    }

    // An object by path below the instantiated root ("" or "." is the root itself).
    bool GetObject(std::string_view key, Ptr<GameObject>& out);
    template <typename T>
    bool GetComponent(std::string_view key, Ptr<T>& out) {
        Ptr<GameObject> go;
        if (!GetObject(key, go)) return false;
        T* c = go->template GetComponent<T>();
        if (!c) {
            Error(key, "the object has no component of the wanted type");
            return false;
        }
        out = Ptr<T>(c);
        return true;
    }

    // Reports a content error at this key.
    void Error(std::string_view key, std::string_view message) const;
    // Warns about the keys that no getter asked for.
    void ReportUnused() const;

    const std::string& File() const { return file_; }
    const std::string& JsonPath() const { return jsonPath_; }
    int ErrorCount() const { return errors_; }

private:
    const nlohmann::json* Find(std::string_view key);
    template <typename T>
    bool GetVector(std::string_view key, T& out, size_t n);

    const nlohmann::json& fields_;
    std::string file_;
    std::string jsonPath_;
    GameObject* root_;
    std::set<std::string, std::less<>> used_;
    mutable int errors_ = 0;
};

}  // namespace engine::content
