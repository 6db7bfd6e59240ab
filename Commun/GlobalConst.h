#pragma once
// The program's version constants.

namespace oxbrow {

inline constexpr const char* ProgramVersion = "14.0.3";    // shown and sent to the server
inline constexpr int ModelVersion = 1403;                   // stored in documents
inline constexpr const char* BuildVersion = "14.0.3.471";   // carried by log lines

} // namespace oxbrow
