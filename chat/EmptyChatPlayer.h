#pragma once
// EmptyChatPlayer: the one record that stands for a missing chat player. Its getters answer like
// a record made by ChatPlayer(); its setters and parsers change nothing and write a warning.
#include "chat/ChatPlayer.h"

class EmptyChatPlayer final : public ChatPlayer {
public:
    void Parse(const std::string& pChatNick) override;
    void ParseIgnore(const std::string& pChatInfo, bool pSetIgnoreFlag) override;

    std::string ChatNick() const override { return std::string(); }
    void ChatNick(const std::string& v) override;
    std::string Name() const override { return std::string(); }
    void Name(const std::string& v) override;
    std::string PlayerName() const override;
    void PlayerName(const std::string& v) override;
    int64_t Guid() const override { return unknownPlayerGuid; }
    void Guid(int64_t v) override;
    bool Online() const override { return false; }
    void Online(bool v) override;
    bool Ignored() const override { return false; }
    void Ignored(bool v) override;
};
