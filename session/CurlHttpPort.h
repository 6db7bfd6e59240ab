#pragma once
// The HTTP client of the SOAP transport, on libcurl: HTTP/1.1, one connection kept open between
// posts, no redirects followed, certificates and host names always verified for https, the
// proxy of the environment (http_proxy, https_proxy, no_proxy).
#include <atomic>
#include <cstddef>
#include <memory>

namespace oxbrow {

class IHttpPort;

// A reply body larger than this is refused while it arrives, before it is held in memory.
inline constexpr size_t MaxHttpReplyBytes = size_t{256} << 20;

// maxReplyBytes: the refusal limit (tests set a small one). A post in progress ends within about a
// second once `cancel` (when given) is set, with EHttpPortError.
std::unique_ptr<IHttpPort> NewCurlHttpPort(size_t maxReplyBytes = MaxHttpReplyBytes,
                                           std::shared_ptr<const std::atomic<bool>> cancel = nullptr);

} // namespace oxbrow
