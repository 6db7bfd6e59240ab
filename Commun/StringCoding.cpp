#include "Commun/StringCoding.h"

#include <bitset>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/StringList.h"

namespace oxbrow {

namespace {

bool NeedsEscape(unsigned char c) {
    return c < 32 || c > 127 || c == '$' || c == '&';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string EncodeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    out += '$';
    bool escaped = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!NeedsEscape(c)) {
            out += ch;
            continue;
        }
        out += '&';
        out += IntToStr(c);
        out += ';';
        escaped = true;
    }
    if (escaped) {
        out[0] = '&';
    }
    return out;
}

std::string EncodeTextSafe(std::string_view text) {
    return text.empty() ? std::string() : EncodeText(text);
}

std::string DecodeText(std::string_view coded) {
    if (coded.empty()) {
        return {};
    }
    switch (coded[0]) {
    case '&':
        return DecodeAmpText(coded);
    case '$':
        return std::string(coded.substr(1));
    default:
        return DecodeLegacyText(coded);
    }
}

std::string DecodeAmpText(std::string_view coded) {
    std::string out;
    out.reserve(coded.size());
    const size_t n = coded.size();
    size_t p = 1; // past the "&" marker
    while (p < n) {
        if (coded[p] != '&' || p + 1 >= n || !IsDigit(coded[p + 1])) {
            out += coded[p++];
            continue;
        }
        // An escape: the number runs to the next ";". A damaged text that lacks the ";" ends the
        // number at the end of the text.
        const size_t start = p + 1;
        size_t end = coded.find(';', start);
        if (end == std::string_view::npos) {
            end = n;
        }
        const std::string_view number = coded.substr(start, end - start);
        unsigned code = 0;
        for (char d : number) {
            if (!IsDigit(d)) {
                throw EConvertError("'" + std::string(number) + "' is not a valid integer value");
            }
            code = (code * 10 + static_cast<unsigned>(d - '0')) & 0xFFu; // only the low 8 bits count
        }
        out += static_cast<char>(code);
        p = end + 1;
    }
    return out;
}

namespace {

// The codes whose token stands in the text: one pass over it.
std::bitset<256> LegacyTokensIn(std::string_view text) {
    std::bitset<256> found;
    for (size_t at = text.find("BE"); at != std::string_view::npos; at = text.find("BE", at + 1)) {
        size_t end = at + 2;
        unsigned code = 0;
        while (end < text.size() && end - at - 2 < 3 && IsDigit(text[end])) {
            code = code * 10 + static_cast<unsigned>(text[end] - '0');
            ++end;
        }
        if (end > at + 2 && code < 256 && text.substr(end, 2) == "EB" && LegacyCharToken(static_cast<int>(code)) ==
                                                                             text.substr(at, end + 2 - at)) {
            found.set(code);
        }
    }
    return found;
}

bool IsLegacyTokenChar(unsigned char c) {
    return c == 'B' || c == 'E' || IsDigit(static_cast<char>(c));
}

} // namespace

std::string DecodeLegacyText(std::string_view coded) {
    TStringList items = ParseCommaText(coded);
    if (items.empty()) {
        return {};
    }
    std::string text = std::move(items.back());
    items.pop_back();
    // Each code is replaced in list order, once: a code listed again has nothing left to replace
    // (a list may be as long as the text, and a pass per item over the whole text would grow with
    // their product). A pass runs only for a code whose token stands in the text; the tokens are
    // looked for again only after a pass put in a character that tokens are made of.
    std::bitset<256> done;
    std::bitset<256> present = LegacyTokensIn(text);
    for (const std::string& item : items) {
        const auto code = static_cast<unsigned char>(StrToInt(item));
        if (done.test(code)) {
            continue;
        }
        done.set(code);
        if (!present.test(code)) {
            continue;
        }
        text = StringReplaceAll(text, LegacyCharToken(code), std::string(1, static_cast<char>(code)));
        present.reset(code);
        if (IsLegacyTokenChar(code)) {
            present = LegacyTokensIn(text);
        }
    }
    return text;
}

std::string LegacyCharToken(int code) {
    return "BE" + IntToStr(code) + "EB";
}

} // namespace oxbrow
