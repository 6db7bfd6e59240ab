#pragma once
// Analysis questions over analysis questions nest. A chain of sources is followed this deep at
// most, so that a cycle in stored data ends; what lies deeper counts as no source.

namespace oxbrow {

inline constexpr int MaxSourceDepth = 64;

} // namespace oxbrow
