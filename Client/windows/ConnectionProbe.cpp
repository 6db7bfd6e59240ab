/*
 * Runs a call to the server on a worker thread and keeps its outcome in a process-wide flag that
 * other threads read without a lock. StartProbe copies the address, starts the thread and returns;
 * the thread goes through call_, stores the result and clears inFlight_ last. ProbeServer makes
 * the same call on the caller's thread and returns the outcome without touching the flag. mutex_
 * covers the address and the thread handle; the thread body itself never locks it, so Wait can
 * join while holding it.
 */
#include "Client/windows/ConnectionProbe.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "session/CurlHttpPort.h"
#include "session/SecureManager.h"
#include "session/ServiceInterface.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

std::atomic<bool> connectedFlag{false};
std::atomic<bool> probeAllowedFlag{false};

// The exception's class name without its namespace.
std::string ClassNameOf(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    // Copied into a string before the buffer is freed; the raw type name stands in if demangling
    // fails. As an example, std::runtime_error is cut after its last :: and gives runtime_error.
    std::string text = status == 0 && name != nullptr ? name : typeid(e).name();
    std::free(name);
    const size_t colon = text.rfind("::");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

} // namespace

bool Connected() { return connectedFlag.load(); }
void SetConnected(bool value) { connectedFlag.store(value); }
bool ProbeAllowed() { return probeAllowedFlag.load(); }
void SetProbeAllowed(bool value) { probeAllowedFlag.store(value); }

bool ProbeServiceAddress(const std::string& serverURL, std::string& errorText,
                         const std::shared_ptr<const std::atomic<bool>>& cancel) {
    errorText.clear();
    try {
        auto remote = std::make_shared<TKivoHTTPRIO>(NewCurlHttpPort(MaxHttpReplyBytes, cancel));
        std::shared_ptr<IJaxelServer_5_13> service = GetIJaxelServer_5_13(false, serverURL, remote);
        service->Call("GetBaseURL", TSoapValues{});
        return true;
    } catch (const std::exception& e) {
        errorText = ClassNameOf(e) + " : " + e.what();
    }
    return false;
}

TConnectionProbe::TConnectionProbe() : TConnectionProbe(TProbeCall()) {
    // call_ is declared before cancelled_, so an initializer for it would read cancelled_ too
    // early. Delegating first builds all members, and the lambda then shares ownership of the
    // flag.
    call_ = [cancelled = std::shared_ptr<const std::atomic<bool>>(cancelled_)](const std::string& url,
                                                                            std::string& errorText) {
        return ProbeServiceAddress(url, errorText, cancelled);
    };
}

TConnectionProbe::TConnectionProbe(TProbeCall call) : call_(std::move(call)) {}

TConnectionProbe::~TConnectionProbe() { Wait(); }

void TConnectionProbe::SetServerURL(std::string serverURL) {
    std::lock_guard<std::mutex> guard(mutex_);
    serverURL_ = std::move(serverURL);
}

std::string TConnectionProbe::ServerURL() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return serverURL_;
}

bool TConnectionProbe::StartProbe() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (inFlight_.load())
        return false;
    // The previous thread has finished its body; reap it before starting the next.
    if (thread_.joinable())
        thread_.join();
    // Set before the thread exists, so a tick that comes before the thread gets to run returns
    // false instead of blocking in join.
    inFlight_.store(true);
    thread_ = std::thread([this, url = serverURL_] {
        if (ProbeAllowed()) {
            std::string error;
            bool answered = false;
            try {
                // An exception leaving a thread's function would terminate the program, so any
                // failure counts as no answer.
                answered = call_(url, error);
            } catch (...) {
                answered = false;
            }
            SetConnected(answered);
        }
        inFlight_.store(false);
    });
    return true;
}

void TConnectionProbe::Wait() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (thread_.joinable())
        thread_.join();
}

void TConnectionProbe::Cancel() {
    // The flag must be set before waiting, or the join would last as long as the call does. It is
    // not cleared again.
    cancelled_->store(true);
    Wait();
}

bool TConnectionProbe::ProbeServer(std::string& errorText) const {
    errorText.clear();
    try {
        return call_(ServerURL(), errorText);
    } catch (const std::exception& e) {
        errorText = ClassNameOf(e) + " : " + e.what();
        return false;
    }
}

} // namespace oxbrow
