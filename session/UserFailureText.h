#pragma once
// What a failure means to the person who meets it, in the interface language: the server answered
// with an error, the connection was lost, a file could not be written or read. The failure's own
// message (addresses, system error texts, stream details) is for the log.
#include <exception>
#include <string>

namespace oxbrow {

// The failure as UTF-8 text in the interface language; a failure of no known kind by its own
// message (read as stored text: UTF-8 where it is well-formed, the code page elsewhere).
std::string UserFailureText(const std::exception& failure);

} // namespace oxbrow
