#include "Client/windows/ConnectionProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Commun/Digests.h"
#include "tests/support/SurveyServerDouble.h"

namespace oxbrow {
namespace {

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
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(Connected());

    // A slow server: the ticks that come while the probe waits start nothing.
    SetConnected(false);
    SetProbeAllowed(true);
    ASSERT_TRUE(probe.StartProbe());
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
    EXPECT_TRUE(probe.StartProbe());
}

TEST(ConnectionProbe, ProbesTheServiceAndReportsAFailureByClassAndMessage) {
    TFlagsReset reset;
    test::TSurveyServerDouble server("probe-key");
    SetSigningKey("probe-key");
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
    SetConnected(true);
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_FALSE(Connected());
    probe.SetServerURL(server.ServiceURL());
    ASSERT_TRUE(probe.StartProbe());
    probe.Wait();
    EXPECT_TRUE(Connected());
}

} // namespace
} // namespace oxbrow
