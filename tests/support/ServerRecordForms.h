#pragma once
// Test helpers for the tag forms of the small server records: an object's encoded form as bytes
// and back, the bytes of an encoded object made of short strings, and the check that a cut form
// is refused without changing its target.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"

namespace oxbrow::testing {

inline TBytes SaveForm(const IEncodedSerializable& object) {
    TMemoryStream stream;
    SaveToWriterObject(stream, object, 1024);
    return stream.Bytes();
}

inline void LoadForm(const TBytes& bytes, IEncodedSerializable& object) {
    TMemoryStream stream(bytes);
    LoadFromReaderObject(stream, object, 1024);
}

// Begin of list, each string as a short string value (type 6, length byte, bytes), end of list.
inline TBytes EncodedForm(std::initializer_list<std::string_view> strings) {
    TBytes bytes{1};
    for (std::string_view text : strings) {
        bytes.push_back(6);
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.push_back(0);
    return bytes;
}

// Every cut of an encoded object inside its body (before the final end-of-list byte) is refused
// and leaves the target's form as it was.
inline void ExpectCutsRefused(const TBytes& bytes, IEncodedSerializable& target) {
    const TBytes before = SaveForm(target);
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        const TBytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadForm(part, target), Exception) << "cut at " << cut;
        ASSERT_EQ(SaveForm(target), before) << "cut at " << cut;
    }
}

} // namespace oxbrow::testing
