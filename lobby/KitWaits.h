#pragma once
// The kit's and the skills' waits for the server's answers: each lock taken for an answer ends
// with the answer or with its deadline.
#include <cstdint>
#include <map>

#include "core/AnswerDeadline.h"

namespace KitWaits {
inline AnswerDeadline::Ticket shopList = 0;  // the shop list and its templates (117, 118)
inline AnswerDeadline::Ticket kit = 0;       // the combat kit (119)
inline AnswerDeadline::Ticket skills = 0;    // a skill operation (125)
inline std::map<int32_t, AnswerDeadline::Ticket> buys;  // a consumable purchase (120), by template id

inline void End(AnswerDeadline::Ticket& ticket) {
    AnswerDeadline::End(ticket);
    ticket = 0;
}
}  // namespace KitWaits
