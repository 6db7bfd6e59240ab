#pragma once
// A stored colour word ($00BBGGRR, or a system colour with the high byte $FF) as Qt's colour.
#include <QColor>

#include <cstdint>

#include "styling/SystemColors.h"

namespace oxbrow {

inline QColor ToQColor(int32_t color) {
    const auto word = static_cast<uint32_t>(ColorToRGB(color));
    return QColor(static_cast<int>(word & 0xFFu), static_cast<int>((word >> 8) & 0xFFu),
                  static_cast<int>((word >> 16) & 0xFFu));
}

} // namespace oxbrow
