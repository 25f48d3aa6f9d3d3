// The client from its first scene, on the repository's content: the start-up path through the
// loader to the login scene, and the services the first scene manager brings up.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/DebugConsole.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "core/sound/SoundManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

TEST(Startup, FirstSceneReachesLoginWithConsoleAndSoundAndNoContentErrors) {
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture log;
    // As the executable starts: the login's default server is the local emulator.
    ServerEmulator::Install();
    engine::testing::TestWorld tw;
    engine::audio::AudioSystem audio(tw.GetWorld());
    tw.LoadScene(tw.GetContent().FirstScene());
    ASSERT_TRUE(tw.RunUntil([&] { return tw.GetWorld().SceneName() == "login"; }, 600));
    tw.RunFrames(5);

    // The console is built from its template under the interface root and survives loads.
    ASSERT_TRUE(DebugConsole::Instance);
    EXPECT_NE(tw.FindAny("UIRoot2D/ConsoleWindow"), nullptr);
    // The sound object exists once and hears the game mode through the scene framework.
    ASSERT_NE(SoundManager::Instance(), nullptr);
    ASSERT_NE(Orvan::Sound::SoundController::Instance(), nullptr);
    EXPECT_NE(tw.Find("SoundsManager"), nullptr);

    SceneManager::Instance->SetGameMode(GameMode::Lobby);
    auto musicPlays = [&] {
        for (auto* source : tw.Find("SoundsManager")->GetComponentsInChildren<engine::audio::AudioSource>()) {
            if (source->IsPlaying() && source->Clip()) return true;
        }
        return false;
    };
    // Clips decode on a worker: give it real time between frames.
    bool playing = false;
    for (int i = 0; i < 1000 && !playing; ++i) {
        tw.RunFrames(1);
        playing = musicPlays();
        if (!playing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(playing);

    for (const auto& e : log.Entries()) {
        EXPECT_NE(e.level, engine::log::Level::Error) << e.text;
    }
}

}  // namespace
