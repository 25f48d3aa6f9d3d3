/*
 * Maps component type names to factories in one table for the whole process, filled by Register
 * and read by the other calls.
 */
#include "engine/content/ComponentRegistry.h"

#include <map>

#include "engine/system/Log.h"

namespace engine::content {
namespace {
// Built on first use, because registrations run while globals of other source files are being
// initialized, in no fixed order between files.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}
}  // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    auto [it, inserted] = Factories().emplace(std::move(name), std::move(factory));
    // The first factory stays; the name is taken from the entry because the argument may be moved
    // from.
    if (!inserted) log::Error("ComponentRegistry: the component type '" + it->first + "' is registered twice");
    return inserted;
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Factories()) names.push_back(name);
    return names;
}

}  // namespace engine::content
