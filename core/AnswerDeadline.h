#pragma once
// A control lock that waits for the server's answer always ends. A window that locks the controls
// until an answer comes takes a ticket; the answer's handler ends it, which releases the lock.
// When no answer comes within the deadline, the lock is released with a warning and the general
// error dialog, so a lost answer never leaves the player in front of a locked screen.
//
// The deadline runs on the scene's manager: a scene change, which clears the lock anyway, also
// drops the waits that were begun in the scene before.
#include <cstdint>
#include <string>
#include <vector>

class AnswerDeadline {
public:
    using Ticket = uint64_t;
    static constexpr float DefaultSeconds = 20.f;
    // The dialog shown when a deadline passes.
    static constexpr const char* TitleKey = "AnswerDeadline_Title";
    static constexpr const char* TextKey = "AnswerDeadline_Text";

    // Locks the controls (under cause, when one is given) for the answer to `what` and starts the
    // deadline (real seconds, so a paused game still ends it). Returns 0 when no scene manager
    // runs: then nothing is locked.
    static Ticket Begin(std::string what, std::string cause = {}, float seconds = DefaultSeconds);
    // The answer arrived: releases the lock this ticket holds. False when the ticket no longer
    // waits (its deadline passed, it was ended, or it is 0): a late answer then changes no lock.
    static bool End(Ticket ticket);
    static bool IsWaiting(Ticket ticket);
    // What the waits still running wait for, by their descriptions.
    static std::vector<std::string> Waiting();
};
