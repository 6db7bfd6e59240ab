#pragma once
// The HTTP client of the SOAP transport, on libcurl: HTTP/1.1, one connection kept open between
// posts, no redirects followed, certificates and host names always verified for https, the
// proxy of the environment (http_proxy, https_proxy, no_proxy).
#include <memory>

namespace oxbrow {

class IHttpPort;

std::unique_ptr<IHttpPort> NewCurlHttpPort();

} // namespace oxbrow
