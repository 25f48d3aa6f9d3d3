#pragma once
// Component types by name, so that content files can name them.
//   // in Lamp.cpp
//   ENGINE_COMPONENT(Lamp)
// The executable and the tests link the engine and client libraries whole, so
// every registration in them runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine::content {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // Returns false (and logs) when the name is taken.
    static bool Register(std::string name, Factory factory);
    static bool Has(std::string_view name);
    // A new component of the named type, or null for an unknown name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace engine::content

#define ENGINE_COMPONENT_NAMED(Type, Name, Tag)                                                   \
    namespace {                                                                                   \
    [[maybe_unused]] const bool engine_component_registered_##Tag =                               \
        ::engine::content::ComponentRegistry::Register(Name, [] { return std::make_unique<Type>(); }); \
    }

#define ENGINE_COMPONENT(Type) ENGINE_COMPONENT_NAMED(Type, #Type, Type)
