// The forgot-password request from the e-mail screen to a local HTTPS web host.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "tests/core/FrameworkScene.h"
#include "tests/fixtures/LocalHttpsServer.h"

namespace {

using engine::KeyCode;
using engine::http::testing::LocalHttpsServer;

// Sends password-recovery requests from the e-mail screen to an HTTPS server inside the test and
// checks the dialogs, the request and the number of connections. SetUp points the web host and the
// trusted certificate file at that server, and single tests override one of them. AskFor starts
// the scene, enters the address and presses the button. With a host set and a well-formed address
// a question follows, and the request leaves only after Return confirms it.
class ForgotPassword : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[](std::string_view) { return std::string(); }, [](std::string_view, std::string_view) {}});
        GlobalSettings::SetString("web_host", web.Url(""));
        Login::HttpCaFile = web.CaFile();
    }
    void TearDown() override {
        // The world is destroyed first, while the web server, a member of the fixture, is still
        // there for a request under way.
        tw.reset();
        FrameworkScene::TearDown();
    }
    std::string DialogText() const {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
    bool RunUntilDialog(const std::string& text) {
        // Up to 3000 frames with a pause of 2 ms each give an answer at least 6 seconds of real
        // time to arrive.
        for (int i = 0; i < 3000; ++i) {
            tw->RunFrames(1);
            // The text is compared too, because the question may still be on screen while the
            // result is awaited.
            if (Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown && DialogText() == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Types the address on the e-mail screen and asks for the recovery, answering Yes.
    engine::GameObject* AskFor(const std::string& address) {
        Start("login");
        Login* login = Login::Instance.Get();
        login->ShowScreen(LoginScreen::EmailLogin);
        engine::GameObject* screen = login->GetLoginScreen(LoginScreen::EmailLogin);
        engine::GameObject* button = Helper::FindChild(screen, "ForgotPasswordBtn");
        EXPECT_FALSE(button->GetComponent<engine::ui::Button>()->IsEnabled());
        Helper::SetEnableBtn(button, true);  // as after a refused log-in
        Helper::FindChild(screen, "EmailInput")->GetComponent<engine::ui::TextInput>()->SetValue(address);
        button->GetComponent<engine::ui::Button>()->Clicked.Emit();
        return button;
    }

    LocalHttpsServer web;
};

TEST_F(ForgotPassword, TheAnswerHeaderDecidesTheResultShownAndAnErrorPageIsAFailure) {
    struct Case {
        const char* name;
        int status;
        const char* header;     // INVOCATION-ERROR value, or nullptr
        const char* resultKey;  // formatted with the status
    };
    // The header value is not the number of the text: 1 leads to text 2, while 3 leads to text 3.
    // A verdict outranks the status, as 500 with 3 shows, and an error status without a verdict
    // gives the HTTP error text.
    const Case cases[] = {
        {"sent", 200, nullptr, "ForgotPassword_RestoreResult_0"},
        {"too many", 200, "3", "ForgotPassword_RestoreResult_3"},
        {"unknown address", 200, "1", "ForgotPassword_RestoreResult_2"},
        {"server error page", 500, nullptr, "ForgotPassword_RestoreResult_HttpError"},
        {"page not found", 404, nullptr, "ForgotPassword_RestoreResult_HttpError"},
        {"error status with a verdict", 500, "3", "ForgotPassword_RestoreResult_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.SetHandler([&](const LocalHttpsServer::ReceivedRequest&) {
            LocalHttpsServer::Reply reply;
            reply.status = c.status;
            if (c.header) reply.headers.push_back({"INVOCATION-ERROR", c.header});
            return reply;
        });
        // The server lives through all the rows, so its count is compared with the one taken
        // before this row.
        const size_t before = web.RequestCount();
        engine::GameObject* button = AskFor("  Tank.Er+1@Example.org ");
        // The question already shows the address trimmed and in lower case, the form in which it
        // is sent.
        ASSERT_TRUE(RunUntilDialog(Log::FormatArgs(Helper::Localize("ForgotPassword_RestoreAsk"), "tank.er+1@example.org")));
        tw->PressKey(KeyCode::Return);
        ASSERT_TRUE(RunUntilDialog(Log::FormatArgs(Helper::Localize(c.resultKey), c.status))) << DialogText();
        ASSERT_EQ(web.RequestCount(), before + 1);
        const auto request = web.Requests().back();
        EXPECT_EQ(request.method, "GET");
        // In the query the plus becomes %2B and the @ becomes %40. A bare plus is commonly read
        // back as a space, which would name another address.
        EXPECT_EQ(request.target,
                  "/WebStatistics/forgot_password.aspx?uid=tank.er%2B1%40example.org&screen=EmailLogin&platform=Android");
        EXPECT_TRUE(button->GetComponent<engine::ui::Button>()->IsEnabled());
        // The world ends with each row, so the button pointer is not valid beyond this point and
        // the next row starts a fresh scene.
        tw.reset();
    }
}

TEST_F(ForgotPassword, AHostThatCannotBeTrustedIsTriedFiveTimesThenReported) {
    Login::HttpCaFile = web.UntrustedCaFile();
    AskFor("tanker@example.org");
    ASSERT_TRUE(RunUntilDialog(Log::FormatArgs(Helper::Localize("ForgotPassword_RestoreAsk"), "tanker@example.org")));
    tw->PressKey(KeyCode::Return);
    ASSERT_TRUE(RunUntilDialog(Helper::Localize("ForgotPassword_RestoreResult_Unreachable")));
    EXPECT_EQ(web.RequestCount(), 0u);
    // Each try gets as far as a connection but fails on the certificate, hence five connections
    // and no request.
    EXPECT_EQ(web.AcceptedConnections(), 5u);
}

TEST_F(ForgotPassword, WithoutAWebHostItSaysSoAndAsksNobody) {
    GlobalSettings::SetString("web_host", "");
    AskFor("tanker@example.org");
    // This dialog comes in place of the question, so there is nothing to confirm with Return.
    ASSERT_TRUE(RunUntilDialog(Helper::Localize("ForgotPassword_NoWebHost")));
    tw->RunFrames(30);
    EXPECT_EQ(web.AcceptedConnections(), 0u);
}

TEST_F(ForgotPassword, AMalformedAddressIsRefusedWithoutARequest) {
    AskFor("not-an-address");
    ASSERT_TRUE(RunUntilDialog(Helper::Localize("AuthResult_Err_21")));
    // The extra frames give a connection started by mistake the chance to show up in the count.
    tw->RunFrames(30);
    EXPECT_EQ(web.AcceptedConnections(), 0u);
}

}  // namespace
