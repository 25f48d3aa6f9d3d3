#pragma once
// The rule for a player's name, one for a new account and for a change of name: at most 15
// characters, Latin letters, '_' and '.' first, then also digits and '-'; or the same with
// Cyrillic letters. Characters are counted as code points; malformed UTF-8 is no name.
#include <string_view>

bool IsValidPlayerName(std::string_view name);
