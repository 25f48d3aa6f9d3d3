#pragma once
// A text field filled as a person fills it: a click into the field, Ctrl+A over what it holds,
// Backspace, then the value typed key by key. Fails when the field cannot be reached or does not
// end up holding the value.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/testing/InputDriver.h"
#include "engine/ui/TextInput.h"

namespace logintest {

inline ::testing::AssertionResult Retype(engine::testing::InputDriver& player, engine::GameObject* field,
                                         std::string_view value) {
    if (auto reached = player.Click(field); !reached) return reached;
    player.KeyDown(engine::KeyCode::LeftControl);
    player.PressKey(engine::KeyCode::A);
    player.KeyUp(engine::KeyCode::LeftControl);
    player.PressKey(engine::KeyCode::Backspace);
    player.Type(value);
    const std::string held = field->GetComponent<engine::ui::TextInput>()->Value();
    if (held != value) return ::testing::AssertionFailure() << "the field holds '" << held << "', not '" << value << "'";
    return ::testing::AssertionSuccess();
}

}  // namespace logintest
