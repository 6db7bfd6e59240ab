#pragma once
// The connection probe: every tick of the main window's 5-second timer asks the survey server for
// its base address on a thread of its own, and the result tells the commands whether the server
// answers. The flags are shared between that thread and the main thread, so they are atomic; a
// tick that finds the previous probe still waiting starts none (one probe in flight at most).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace oxbrow {

// Result of the latest finished probe; false at start.
bool Connected();
void SetConnected(bool value);
// Probes call the server only while this is set; false at start. Account commands clear it
// while they run.
bool ProbeAllowed();
void SetProbeAllowed(bool value);

// One call of the server at an address: true when it answered; otherwise the error text is the
// failure's class name, " : " and its message.
using TProbeCall = std::function<bool(const std::string& serverURL, std::string& errorText)>;

// The probe of the session: a fresh remote object bound to the service address asks for the
// server's base address (the answer itself is not used). Setting `cancel` ends a call in progress
// within about a second, as a failure.
bool ProbeServiceAddress(const std::string& serverURL, std::string& errorText,
                         const std::shared_ptr<const std::atomic<bool>>& cancel = nullptr);

class TConnectionProbe {
public:
    // The session's probe, which Cancel ends.
    TConnectionProbe();
    explicit TConnectionProbe(TProbeCall call);
    // Waits for the probe in flight.
    ~TConnectionProbe();
    TConnectionProbe(const TConnectionProbe&) = delete;
    TConnectionProbe& operator=(const TConnectionProbe&) = delete;

    void SetServerURL(std::string serverURL);
    std::string ServerURL() const;

    // One tick: starts a probe thread unless one is still running; true when it started one. The
    // thread ends at once while probes are not allowed (Connected keeps its value), else sets
    // Connected to whether the server answered.
    bool StartProbe();
    // Whether a probe thread is running.
    bool InFlight() const { return inFlight_.load(); }
    // Waits until the probe in flight (if any) has ended.
    void Wait();
    // Ends the probe in flight (if any) without waiting for the server, and every later call at
    // once: the program closes without waiting for a server that does not answer.
    void Cancel();

    // The synchronous probe of the commands, on the caller's thread.
    bool ProbeServer(std::string& errorText) const;

private:
    TProbeCall call_;
    mutable std::mutex mutex_; // guards serverURL_ and thread_
    std::string serverURL_;
    std::thread thread_;
    std::atomic<bool> inFlight_{false};
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace oxbrow
