#pragma once
// All-or-nothing readers: every cut of a stream form must be refused without changing the object
// read into.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "Commun/Stream.h"

namespace oxbrow::streambytes {

// Reads each proper prefix of `bytes` (every `step`-th length, and the length one short) through
// `read`, which must raise; after each failure `written` (the object's own form) must give what it
// gave before the first read.
inline void ExpectCutReadsChangeNothing(const TBytes& bytes, const std::function<void(const TBytes&)>& read,
                                        const std::function<TBytes()>& written, size_t step = 1) {
    const TBytes before = written();
    for (size_t size = 0; size < bytes.size(); size = size + step < bytes.size() - 1 ? size + step : size + 1) {
        EXPECT_ANY_THROW(read(TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))))
            << "cut at " << size << " of " << bytes.size();
        EXPECT_EQ(written(), before) << "cut at " << size << " of " << bytes.size();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace oxbrow::streambytes
