/*
 * Exercises the probe against a stub call held on a condition variable, a working test server, a
 * port that refuses, and a loopback socket that accepts but never replies. The flags and the
 * signing key are process-wide, so each test begins with a TFlagsReset that resets them when it
 * ends. Connected is read only after Wait or Cancel, because the probe thread stores its result on
 * its own time.
 */
#include "Client/windows/ConnectionProbe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Commun/Digests.h"
#include "session/SoapTransport.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

// Works from the destructor so that the reset also happens when a failed ASSERT returns early.
// Declared first in a test, it is destroyed last, after the probe's destructor has joined its
// thread and can no longer set Connected.
struct TFlagsReset {
    ~TFlagsReset() {
        SetSigningKey("");
        SetConnected(false);
        SetProbeAllowed(false);
    }
};

TEST(ConnectionProbe, OneProbeInFlightAndNoCallWhileProbesAreHeld) {
    TFlagsReset reset;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> calls{0};
    TConnectionProbe probe([&](const std::string& url, std::string&) {
        EXPECT_EQ(url, "http://127.0.0.1:9/soap");
        ++calls;
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
        return true;
    });
    probe.SetServerURL("http://127.0.0.1:9/soap");

    // Held probes end at once and leave Connected as it was.
    SetConnected(true);
    SetProbeAllowed(false);
    // True means a thread was started, not that the server was called; the zero call count below
    // shows the difference.
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(Connected());

    // A slow server: the ticks that come while the probe waits start nothing.
    SetConnected(false);
    SetProbeAllowed(true);
    ASSERT_TRUE(probe.StartProbe());
    // No race here: inFlight_ is already true when the first StartProbe returns, and the stub
    // cannot finish until release is set.
    EXPECT_FALSE(probe.StartProbe());
    EXPECT_FALSE(probe.StartProbe());
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    probe.Wait();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(Connected());
    EXPECT_FALSE(probe.InFlight());
    // This probe is left running. release is still true, so its stub returns at once, and the
    // probe's destructor joins it before the captured mutex and counter go away.
    EXPECT_TRUE(probe.StartProbe());
}

TEST(ConnectionProbe, ProbesTheServiceAndReportsAFailureByClassAndMessage) {
    TFlagsReset reset;
    test::TSurveyServerDouble server("probe-key");
    SetSigningKey("probe-key");
    // Starts non-empty to show that a successful probe clears the text.
    std::string error = "old";
    EXPECT_TRUE(ProbeServiceAddress(server.ServiceURL(), error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(server.Calls().find("GetBaseURL"), std::string::npos);

    // Nothing listens on port 1.
    TConnectionProbe probe;
    probe.SetServerURL("http://127.0.0.1:1/soap/IJaxelServer_5_13");
    EXPECT_FALSE(probe.ProbeServer(error));
    EXPECT_NE(error.find(" : "), std::string::npos) << error;
    EXPECT_EQ(error.rfind("E", 0), 0u) << error; // the failure's class name

    SetProbeAllowed(true);
    // Preset to the opposite of the expected result, so the false below can only come from the
    // probe.
    SetConnected(true);
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_FALSE(Connected());
    probe.SetServerURL(server.ServiceURL());
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_TRUE(Connected());
}

// A server that takes the connection and never answers: the probe in flight waits for it up to the
// no-progress limit of a running client (500 s); closing cancels it instead.
TEST(ConnectionProbe, CancelEndsAProbeOfASilentServerAtOnce) {
    TFlagsReset reset;
    const TInternetTimeouts before = GetInternetTimeouts();
    // With a limit this long, finishing inside the 20 seconds checked below has to come from the
    // cancel and not from a timeout.
    SetInternetTimeouts({0, 0, 500000});
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, so the system picks a free one; getsockname then writes it back
    // into address for the URL.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    SetSigningKey("probe-key");

    TConnectionProbe probe;
    probe.SetServerURL("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/soap/IJaxelServer_5_13");
    SetProbeAllowed(true);
    SetConnected(true);
    ASSERT_TRUE(probe.StartProbe());
    // The request is sent and waits for its reply.
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    char buffer[4096];
    // Received bytes prove that the probe is past connecting and sending, so Cancel meets a call
    // that is waiting for its reply.
    ASSERT_GT(::recv(accepted, buffer, sizeof buffer, 0), 0);
    EXPECT_TRUE(probe.InFlight());

    const auto start = std::chrono::steady_clock::now();
    probe.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(probe.InFlight());
    EXPECT_FALSE(Connected());
    std::string error;
    // The cancel flag stays set, so a synchronous probe on the same object fails as well.
    EXPECT_FALSE(probe.ProbeServer(error));
    ::close(accepted);
    ::close(listener);
    SetInternetTimeouts(before);
}

} // namespace
} // namespace oxbrow
