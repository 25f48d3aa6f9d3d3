#include "chat/EmptyChatPlayer.h"

#include "core/Log.h"

// The warning carries the text passed in, which helps to trace the caller.
void EmptyChatPlayer::Parse(const std::string& pChatNick) {
    Log::warning("EmptyChatPlayer.Parse call detected! pChatNick='{0}'", pChatNick);
}

void EmptyChatPlayer::ParseIgnore(const std::string& pChatInfo, bool) {
    Log::warning("EmptyChatPlayer.ParseIgnore call detected! pChatNick='{0}'", pChatInfo);
}

std::string EmptyChatPlayer::PlayerName() const { return std::string(); }

// The value itself is left out of these warnings.
void EmptyChatPlayer::ChatNick(const std::string&) { Log::warning("EmptyChatPlayer.set ChatNick call detected!"); }
void EmptyChatPlayer::Name(const std::string&) { Log::warning("EmptyChatPlayer.set Name call detected!"); }
void EmptyChatPlayer::PlayerName(const std::string&) { Log::warning("EmptyChatPlayer.set PlayerName call detected!"); }
void EmptyChatPlayer::Guid(int64_t) { Log::warning("EmptyChatPlayer.set Guid call detected!"); }
void EmptyChatPlayer::Online(bool) { Log::warning("EmptyChatPlayer.set Online call detected!"); }
void EmptyChatPlayer::Ignored(bool) { Log::warning("EmptyChatPlayer.set Ignored call detected!"); }
