/*
 * Builds the SOAP 1.1 request text for a described service operation, turns the reply text back
 * into typed values, and renders an envelope for a trace with its texts hidden. A request is
 * checked against the operation first and then appended piece by piece to one string. A reply
 * passes checks on its raw bytes, then the parser, then checks on the tree; after that one reader
 * converts its header, parameters and result, following references and keeping running totals. A
 * reply that breaks a rule raises ESOAPEnvelopeError; a fault sent by the service raises
 * ERemotableException.
 */
#include "session/SoapEnvelope.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

constexpr std::string_view EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view EncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";

// ---------------------------------------------------------------------------------------------
// Writing

// Element text: the markup characters as entities; CR and the other control characters as
// character references, so that they come back as they went (a raw CR would be read as a line end).
void AppendEscaped(std::string& out, std::string_view utf8) {
    // Quotes are left as they are because the result goes into element content, not into
    // attributes. Multi-byte UTF-8 sequences pass through byte by byte.
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // Without the cast a byte of 0x80 or more would be negative where char is signed, and
            // would count as a control character.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
                out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            else
                out += c;
        }
    }
}

std::string Base64Encode(const TBytes& bytes) {
    if (bytes.empty())
        return std::string();
    // Three bytes make four characters, rounded up, plus one for the zero that EVP_EncodeBlock
    // appends: 4 bytes give 4 * 2 + 1 = 9. The returned length, 8 here, leaves the zero out, so
    // the resize cuts it off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

// xsd:double: the run time's general format with a decimal point, "INF", "-INF" or "NaN".
std::string DoubleText(double value) {
    if (std::isnan(value))
        return "NaN";
    std::string text = FloatToStr(value);
    // FloatToStr follows the process's format settings, which may use a comma: 1,5 has to go out
    // as 1.5.
    const char separator = FormatSettings().DecimalSeparator;
    if (separator != '.')
        std::replace(text.begin(), text.end(), separator, '.');
    return text;
}

// Puts the text in unescaped, so the caller must pass finished XML: numbers and Base64 hold no
// markup characters, other text comes through AppendText.
void AppendElement(std::string& out, std::string_view name, std::string_view xsdType, std::string_view text) {
    out += '<';
    out += name;
    out += " xsi:type=\"";
    out += xsdType;
    out += "\">";
    out += text;
    out += "</";
    out += name;
    out += '>';
}

void AppendText(std::string& out, std::string_view name, std::string_view utf8) {
    std::string escaped;
    AppendEscaped(escaped, utf8);
    AppendElement(out, name, "xsd:string", escaped);
}

// The items carry no type of their own; it stands in arrayType with the count, for example
// xsd:int[3]. DeclaredAsText relies on that when it looks at an item's parent. itemText must
// return text that is already escaped.
template <typename Items, typename ItemText>
void AppendArray(std::string& out, std::string_view name, std::string_view itemType, const Items& items,
                 ItemText itemText) {
    out += '<';
    out += name;
    out += " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"";
    out += itemType;
    out += '[' + std::to_string(items.size()) + "]\">";
    for (const auto& item : items) {
        out += "<item>";
        out += itemText(item);
        out += "</item>";
    }
    out += "</";
    out += name;
    out += '>';
}

void AppendValue(std::string& out, std::string_view name, const TSoapValue& value) {
    switch (value.Type()) {
    case stNone:
        break;
    case stInteger:
        AppendElement(out, name, "xsd:int", std::to_string(value.Integer()));
        break;
    case stText:
        AppendText(out, name, MarkedToUTF8(value.Text()));
        break;
    case stBoolean:
        AppendElement(out, name, "xsd:boolean", value.Boolean() ? "true" : "false");
        break;
    case stFloat:
        AppendElement(out, name, "xsd:double", DoubleText(value.Float()));
        break;
    case stBytes:
        AppendElement(out, name, "xsd:base64Binary", Base64Encode(value.Bytes()));
        break;
    case stIntegerArray:
        AppendArray(out, name, "xsd:int", value.IntegerArray(),
                    [](int32_t item) { return std::to_string(item); });
        break;
    case stTextArray:
        AppendArray(out, name, "xsd:string", value.TextArray(), [](const std::string& item) {
            std::string escaped;
            AppendEscaped(escaped, MarkedToUTF8(item));
            return escaped;
        });
        break;
    }
}

void AppendHeader(std::string& out, const TSecure& header) {
    out += "<pSec xsi:type=\"NS2:";
    out += SecureXmlTypeName;
    out += "\" xmlns:NS2=\"";
    out += SecureXmlNamespace;
    out += "\">";
    AppendElement(out, "IDUserAccount", "xsd:int", std::to_string(header.IDUserAccount));
    AppendElement(out, "TransNum", "xsd:int", std::to_string(header.TransNum));
    AppendText(out, "Hash", WideToUtf8(header.Hash));
    AppendElement(out, "ErrorNo", "xsd:int", std::to_string(header.ErrorNo));
    AppendText(out, "ErrorMessage", MarkedToUTF8(header.ErrorMessage));
    AppendText(out, "ServerDate", MarkedToUTF8(header.ServerDate));
    out += "</pSec>";
}

// Refuses a wrong call before any text is built, with a plain Exception because the mistake lies
// with the caller and not with a reply. The values must match the declared parameters one to one,
// output parameters included: for one input and one output, two values are passed and the second
// may be of any type.
void CheckCall(const TServiceOperation& operation, const TSecure* header, const TSoapValues& params) {
    const std::string name(operation.Name);
    if (operation.HasHeader != (header != nullptr)) {
        throw Exception("Service operation " + name +
                        (operation.HasHeader ? " takes the header first" : " takes no header"));
    }
    if (params.size() != operation.Parameters.size()) {
        throw Exception("Service operation " + name + " takes " +
                        std::to_string(operation.Parameters.size()) + " parameters, not " +
                        std::to_string(params.size()));
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const TServiceParameter& parameter = operation.Parameters[i];
        if (parameter.Direction != pdOut && params[i].Type() != parameter.Type) {
            throw Exception("Service operation " + name + ": parameter " + std::string(parameter.Name) +
                            " must be " + std::string(SoapTypeName(parameter.Type)) + ", not " +
                            std::string(SoapTypeName(params[i].Type())));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void Invalid(const TServiceOperation& operation, const std::string& what) {
    throw ESOAPEnvelopeError("Invalid SOAP reply to " + std::string(operation.Name) + ": " + what);
}

// SOAP-ENV:Body gives Body; a name without a colon comes back whole. The view points into the
// caller's text and lives no longer than it.
std::string_view LocalName(std::string_view qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string_view LocalName(const pugi::xml_node& node) {
    return LocalName(std::string_view(node.name()));
}

// The namespace bound to the element's prefix, by the nearest declaration; empty when none.
std::string_view NamespaceOf(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    const std::string declaration = colon == std::string_view::npos
                                        ? std::string("xmlns")
                                        : "xmlns:" + std::string(name.substr(0, colon));
    // Goes from the element outwards, so an inner declaration overrides an outer one; the document
    // node is no element and ends the walk. For SOAP-ENV:Body it looks for xmlns:SOAP-ENV, for a
    // plain Body for xmlns.
    for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute attribute = node.attribute(declaration.c_str()))
            return attribute.value();
    }
    return std::string_view();
}

// Services choose their own prefixes, so the namespace is compared and not the prefix: s:Body
// matches as well as SOAP-ENV:Body when both are bound to the envelope namespace.
bool IsSoapElement(const pugi::xml_node& node, std::string_view localName) {
    return node.type() == pugi::node_element && LocalName(node) == localName &&
           NamespaceOf(node) == EnvelopeNamespace;
}

pugi::xml_node FirstElement(const pugi::xml_node& parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return child;
    }
    return pugi::xml_node();
}

// The child element of that local name (prefixes ignored: accessors are unqualified).
pugi::xml_node Accessor(const pugi::xml_node& parent, std::string_view localName) {
    // The first match wins when a name occurs twice; a null node means that there is none.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName)
            return child;
    }
    return pugi::xml_node();
}

// The character data directly inside an element.
std::string DirectText(const pugi::xml_node& element) {
    // The parser makes separate nodes where a CDATA section breaks up the text, so the pieces are
    // joined: a, then a section holding b, then c give abc. Text of nested elements stays out.
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

// All character data inside an element, at any depth.
std::string AllText(const pugi::xml_node& element) {
    struct Collector : pugi::xml_tree_walker {
        std::string text;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                text += node.value();
            return true;
        }
    } collector;
    pugi::xml_node node = element;
    node.traverse(collector);
    return collector.text;
}

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Trims the two ends and leaves inner blanks, so a text such as 1 2 still fails in the number
// readers.
std::string_view CollapseBlanks(std::string_view text) {
    while (!text.empty() && IsXmlBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Shown(std::string_view text) {
    constexpr size_t maxShown = 40;
    return "'" + std::string(text.substr(0, maxShown)) + (text.size() > maxShown ? "...'" : "'");
}

// Takes blanks around the number and a leading plus, which from_chars itself refuses. from_chars
// also reports a number outside 32 bits, so 2147483648 fails and is not wrapped. Trailing
// characters fail too: 12x is not read as 12.
bool ParseInteger(std::string_view text, int32_t& value) {
    text = CollapseBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& value) {
    text = CollapseBlanks(text);
    // The special values are matched in exactly this spelling; inf or nan in lower case falls
    // through to the character test below and fails there.
    if (text == "INF" || text == "+INF") {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "-INF") {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "NaN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Digits, a point, an exponent: nothing else (from_chars also takes "inf", "nan" and hex).
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
        }))
        return false;
    // from_chars uses a point whatever the locale, and a number too large for a double, such as
    // 1e400, comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseBoolean(std::string_view text, bool& value) {
    text = CollapseBlanks(text);
    if (text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard Base64 with its padding; blanks and line breaks anywhere are skipped.
bool ParseBase64(std::string_view text, TBytes& bytes) {
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text) {
        if (!IsXmlBlank(c))
            digits += c;
    }
    // Text without its padding is refused here. Empty text passes and gives no bytes.
    if (digits.size() % 4 != 0)
        return false;
    size_t padding = 0;
    // At most two padding signs are taken off; a third would be met as a digit and refused.
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=')
        ++padding;
    bytes.clear();
    bytes.reserve(digits.size() / 4 * 3);
    uint32_t group = 0;
    for (size_t i = 0; i < digits.size() - padding; ++i) {
        const int digit = Base64Digit(digits[i]);
        if (digit < 0)
            return false;
        // Four digits collect 24 bits and give three bytes, highest first: TWFu has the digits 19,
        // 22, 5 and 46 and gives the bytes of Man.
        group = (group << 6) | static_cast<uint32_t>(digit);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
        }
    }
    // Two digits hold 12 bits, of which the last four belong to no byte and must be zero: TQ==
    // collects 1232, and 1232 >> 4 is 77, the letter M.
    if (padding == 2) {
        if (group & 0xF)
            return false;
        bytes.push_back(static_cast<uint8_t>(group >> 4));
    } else if (padding == 1) {
        // Three digits hold 18 bits, with two left over that must be zero: TWE= gives the two
        // bytes of Ma.
        if (group & 0x3)
            return false;
        bytes.push_back(static_cast<uint8_t>(group >> 10));
        bytes.push_back(static_cast<uint8_t>(group >> 2));
    }
    return true;
}

bool IsNil(const pugi::xml_node& element) {
    for (const pugi::xml_attribute attribute : element.attributes()) {
        if (LocalName(std::string_view(attribute.name())) == "nil") {
            const std::string_view value = CollapseBlanks(attribute.value());
            return value == "true" || value == "1";
        }
    }
    return false;
}

// Converts the accessors of one reply into typed values. It keeps handles into the parsed document
// and references to the operation and the limits, so all three must outlive it. The type asked for
// by the operation decides the conversion, not a type attribute in the reply.
class TReplyReader {
public:
    TReplyReader(const TServiceOperation& operation, const pugi::xml_node& body,
                 const TSoapReaderLimits& limits)
        : operation_(operation), limits_(limits) {
        // Independent elements (multi-reference values) stand at the top of the body.
        for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
            // Only the direct children of the body are indexed, so an id further down cannot be
            // referred to. If an id occurs twice, emplace keeps the first.
            if (child.type() != pugi::node_element)
                continue;
            if (const pugi::xml_attribute id = child.attribute("id"))
                ids_.emplace(id.value(), child);
        }
    }

    // The element that holds an accessor's value: the accessor itself, or the element its
    // reference names. A reference to another reference is refused.
    pugi::xml_node Resolve(const pugi::xml_node& accessor, std::string_view name) const {
        const pugi::xml_attribute href = accessor.attribute("href");
        if (!href)
            return accessor;
        const std::string_view target = href.value();
        // A reference has the form #id1 and names the body element whose id is id1; an address
        // outside the reply is not followed.
        if (target.empty() || target.front() != '#')
            Invalid(operation_, "the value " + std::string(name) + " refers outside the reply");
        const auto found = ids_.find(std::string(target.substr(1)));
        if (found == ids_.end())
            Invalid(operation_,
                    "the reference " + std::string(target) + " of " + std::string(name) + " is missing");
        // One step is allowed, which keeps a reference that leads back to itself from looping.
        if (found->second.attribute("href"))
            Invalid(operation_, "the reference " + std::string(target) + " of " + std::string(name) +
                                    " refers to another reference");
        return found->second;
    }

    // Resolves the reference first, so that nil and the content are looked at on the element that
    // holds the value. Then the value is counted, a nil one too. Arrays call this method once for
    // each item with a scalar type, so the recursion goes no deeper than one level and an item may
    // itself be a reference.
    TSoapValue ReadValue(const pugi::xml_node& accessor, TSoapType type, std::string_view name) const {
        const pugi::xml_node element = Resolve(accessor, name);
        CountValue();
        if (IsNil(element))
            return TSoapValue::EmptyOf(type);
        switch (type) {
        case stNone:
            return TSoapValue();
        case stInteger:
            return ReadInteger(element, name);
        case stText:
            return TSoapValue(Utf8ToAnsi(Text(element)));
        case stBoolean: {
            bool value = false;
            const std::string text = Text(element);
            if (!ParseBoolean(text, value))
                Invalid(operation_,
                        "the value of " + std::string(name) + " is not a boolean: " + Shown(text));
            return TSoapValue(value);
        }
        case stFloat: {
            double value = 0;
            const std::string text = Text(element);
            if (!ParseDouble(text, value))
                Invalid(operation_, "the value of " + std::string(name) + " is not a number: " + Shown(text));
            return TSoapValue(value);
        }
        case stBytes: {
            TBytes bytes;
            if (!ParseBase64(Text(element), bytes))
                Invalid(operation_, "the value of " + std::string(name) + " is not Base64");
            return TSoapValue(std::move(bytes));
        }
        case stIntegerArray: {
            std::vector<int32_t> items;
            for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
                if (item.type() == pugi::node_element)
                    items.push_back(ReadValue(item, stInteger, name).Integer());
            }
            return TSoapValue(std::move(items));
        }
        case stTextArray: {
            TStringList items;
            for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
                if (item.type() == pugi::node_element)
                    items.push_back(ReadValue(item, stText, name).Text());
            }
            return TSoapValue(std::move(items));
        }
        }
        return TSoapValue();
    }

    // The fields may come in any order, and unknown ones are skipped. A field that is absent keeps
    // the value a new TSecure has; one that occurs twice takes its last value.
    TSecure ReadHeader(const pugi::xml_node& accessor) const {
        const pugi::xml_node element = Resolve(accessor, SecureParameterName);
        if (IsNil(element))
            Invalid(operation_, "the header pSec is nil");
        TSecure header;
        for (pugi::xml_node field = element.first_child(); field; field = field.next_sibling()) {
            if (field.type() != pugi::node_element)
                continue;
            // Hash is a wide string, so it goes through Resolve and Text directly instead of
            // through ReadValue, whose text is converted to ANSI.
            const std::string_view name = LocalName(field);
            if (name == "IDUserAccount")
                header.IDUserAccount = ReadValue(field, stInteger, name).Integer();
            else if (name == "TransNum")
                header.TransNum = ReadValue(field, stInteger, name).Integer();
            else if (name == "Hash")
                header.Hash = Utf8ToWide(Text(Resolve(field, name)));
            else if (name == "ErrorNo")
                header.ErrorNo = ReadValue(field, stInteger, name).Integer();
            else if (name == "ErrorMessage")
                header.ErrorMessage = ReadValue(field, stText, name).Text();
            else if (name == "ServerDate")
                header.ServerDate = ReadValue(field, stText, name).Text();
        }
        return header;
    }

private:
    // Each value read counts against the reply's limits as if it were written out in place, so
    // that references to one element cannot make the values larger than a reply may be.
    void CountValue() const {
        if (++valuesRead_ > limits_.MaxElements)
            Invalid(operation_, "its values, with their references expanded, exceed " +
                                    std::to_string(limits_.MaxElements) + " elements");
    }
    void CountBytes(size_t bytes) const {
        // Compares with what is left, not with a sum that could overflow: with a limit of 100 and
        // 90 bytes read, 10 more pass and 11 do not. std::min keeps the subtraction from going
        // below zero.
        if (bytes > limits_.MaxBytes - std::min(bytesRead_, limits_.MaxBytes))
            Invalid(operation_, "its values, with their references expanded, exceed " +
                                    std::to_string(limits_.MaxBytes) + " bytes");
        bytesRead_ += bytes;
    }

    std::string Text(const pugi::xml_node& element) const {
        // The size is measured and charged before DirectText copies anything, so a value over the
        // limit is refused without being built. The loops in both methods must pick the same node
        // types.
        size_t size = 0;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                size += std::strlen(child.value());
        }
        CountBytes(size);
        return DirectText(element);
    }

    TSoapValue ReadInteger(const pugi::xml_node& element, std::string_view name) const {
        int32_t value = 0;
        const std::string text = Text(element);
        if (!ParseInteger(text, value))
            Invalid(operation_,
                    "the value of " + std::string(name) + " is not a 32-bit integer: " + Shown(text));
        return TSoapValue(value);
    }

    const TServiceOperation& operation_;
    const TSoapReaderLimits& limits_;
    std::unordered_map<std::string, pugi::xml_node> ids_;
    mutable size_t bytesRead_ = 0;
    mutable size_t valuesRead_ = 0;
};

// Character references must name a character: not 0, not a surrogate, not above U+10FFFF (the
// parser would write such a number as bytes that are no UTF-8, or cut the text at a zero).
// Control characters other than 0 are taken: the service writes them as references. Text inside
// CDATA sections, comments and processing instructions holds no references.
void CheckCharacterReferences(const TServiceOperation& operation, std::string_view xml) {
    size_t at = 0;
    // Stops at angle brackets and ampersands: the one may open a section to skip, the other a
    // reference to check. An ordinary tag is entered by one character, so references in its
    // attributes are checked too.
    while ((at = xml.find_first_of("<&", at)) != std::string_view::npos) {
        if (xml[at] == '<') {
            std::string_view end;
            if (xml.substr(at, 9) == "<![CDATA[")
                end = "]]>";
            else if (xml.substr(at, 4) == "<!--")
                end = "-->";
            else if (xml.substr(at, 2) == "<?")
                end = "?>";
            if (end.empty()) {
                ++at;
                continue;
            }
            at = xml.find(end, at + 2);
            if (at == std::string_view::npos)
                return; // the parser refuses the unclosed section
            at += end.size();
            continue;
        }
        size_t next = at + 1;
        if (next >= xml.size() || xml[next] != '#') {
            at = next;
            continue;
        }
        ++next;
        const bool hex = next < xml.size() && xml[next] == 'x';
        if (hex)
            ++next;
        uint32_t value = 0;
        size_t digits = 0;
        for (; next < xml.size(); ++next, ++digits) {
            const char c = xml[next];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            // Holding the value at 0x110000, the first number past the range, keeps a long
            // reference from wrapping round to a valid one: hexadecimal 100000041 would otherwise
            // end up as 0x41. The next step still fits, as 0x110000 * 16 + 15 is well within 32
            // bits.
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x110000);
        }
        // Hexadecimal 0, D800 and 110000 are refused, while decimal 13 for a carriage return
        // passes. With no digits there is no number to judge.
        if (digits > 0 && (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)) {
            const size_t close = next < xml.size() && xml[next] == ';' ? next + 1 : next;
            Invalid(operation,
                    "the character reference " + Shown(xml.substr(at, close - at)) + " names no character");
        }
        at = next;
    }
}

// Turns the fault's four parts into the exception; a part that is absent becomes empty text.
// AllText is used because detail may hold nested elements, whose text is joined.
[[noreturn]] void RaiseFault(const pugi::xml_node& fault) {
    const auto part = [&fault](std::string_view name) {
        const pugi::xml_node node = Accessor(fault, name);
        return node ? Utf8ToAnsi(AllText(node)) : std::string();
    };
    throw ERemotableException(part("faultstring"), part("faultcode"), part("faultactor"), part("detail"));
}

void CheckDepth(const TServiceOperation& operation, pugi::xml_document& document, size_t maxDepth) {
    struct DepthCheck : pugi::xml_tree_walker {
        size_t maxDepth = 0;
        bool tooDeep = false;
        bool for_each(pugi::xml_node& node) override {
            // depth() is 0 for the root element, so one is added: with a limit of 2, Envelope and
            // Body pass and an element inside Body is too deep.
            if (node.type() == pugi::node_element && static_cast<size_t>(depth()) + 1 > maxDepth) {
                tooDeep = true;
                return false;
            }
            return true;
        }
    } check;
    check.maxDepth = maxDepth;
    document.traverse(check);
    if (check.tooDeep)
        Invalid(operation, "elements are nested deeper than " + std::to_string(maxDepth) + " levels");
}

} // namespace

// The result has no blanks between its elements. The prefixes xsd, xsi and SOAP-ENC are declared
// on the envelope, and the elements appended below depend on them.
std::string WriteSoapRequest(const TServiceOperation& operation, const TSecure* header,
                             const TSoapValues& params) {
    CheckCall(operation, header, params);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
    out += EnvelopeNamespace;
    out += "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:SOAP-ENC=\"";
    out += EncodingNamespace;
    out += "\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"";
    out += EncodingNamespace;
    out += "\"><NS1:";
    out += operation.Name;
    out += " xmlns:NS1=\"";
    out += JaxelServerNamespace;
    out += "\">";
    if (header)
        AppendHeader(out, *header);
    for (size_t i = 0; i < params.size(); ++i) {
        // Values and parameters pair up by index, which the count test in CheckCall permits.
        // Output parameters are left out; their values come with the reply.
        const TServiceParameter& parameter = operation.Parameters[i];
        if (parameter.Direction != pdOut)
            AppendValue(out, parameter.Name, params[i]);
    }
    out += "</NS1:";
    out += operation.Name;
    out += "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return out;
}

// The order of the checks matters: size, encoding, element bound and character references on the
// raw bytes, then well-formedness, document type and depth on the tree. The element bound counts
// closing tags as well, so an element with a separate closing tag uses two of MaxElements.
TSoapReply ReadSoapReply(const TServiceOperation& operation, std::string_view xml,
                         const TSoapReaderLimits& limits) {
    if (xml.size() > limits.MaxBytes)
        Invalid(operation, "the reply is larger than " + std::to_string(limits.MaxBytes) + " bytes");
    if (xml.substr(0, 3) == "\xEF\xBB\xBF")
        xml.remove_prefix(3);
    if (!IsValidUTF8(xml))
        Invalid(operation, "the reply is not UTF-8");
    // Every element begins with "<": a bound on the elements before any is built.
    if (static_cast<size_t>(std::count(xml.begin(), xml.end(), '<')) > limits.MaxElements)
        Invalid(operation, "the reply holds more than " + std::to_string(limits.MaxElements) + " elements");
    // Has to see the raw text, because the parser replaces the references with characters.
    CheckCharacterReferences(operation, xml);

    pugi::xml_document document;
    // The document type is parsed only to be refused: no entity of the reply's own is ever expanded.
    constexpr unsigned flags = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
    // load_buffer works on a copy, so the caller's text stays unchanged. parse_ws_pcdata_single
    // keeps a text made of blanks alone when it is its element's whole content; by default the
    // parser would drop it and a value of one blank would read as empty.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_utf8);
    if (!parsed) {
        Invalid(operation, std::string("not well-formed XML (") + parsed.description() + " at offset " +
                               std::to_string(parsed.offset) + ")");
    }
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype)
            Invalid(operation, "a document type declaration is not allowed");
    }
    CheckDepth(operation, document, limits.MaxDepth);

    const pugi::xml_node envelope = document.document_element();
    if (!IsSoapElement(envelope, "Envelope"))
        Invalid(operation, "the document is not a SOAP 1.1 envelope");
    pugi::xml_node body;
    for (pugi::xml_node child = envelope.first_child(); child && !body; child = child.next_sibling()) {
        if (IsSoapElement(child, "Body"))
            body = child;
    }
    if (!body)
        Invalid(operation, "the envelope has no Body");
    // The response has to be the first element of the body; independent elements are expected
    // behind it.
    const pugi::xml_node response = FirstElement(body);
    if (!response)
        Invalid(operation, "the Body is empty");
    // Has to come before the name test, which would report a fault as a wrong response and lose
    // its message.
    if (IsSoapElement(response, "Fault"))
        RaiseFault(response);
    // For an operation named GetList the element must be GetListResponse; its namespace is not
    // compared.
    const std::string responseName = std::string(operation.Name) + "Response";
    if (LocalName(response) != responseName)
        Invalid(operation,
                "the Body holds " + std::string(LocalName(response)) + " instead of " + responseName);

    // A single reader serves header, parameters and result, so the limits apply to their sum.
    const TReplyReader reader(operation, body, limits);
    TSoapReply reply;
    if (operation.HasHeader) {
        const pugi::xml_node header = Accessor(response, SecureParameterName);
        if (!header)
            Invalid(operation, "the header pSec is missing");
        reply.Header = reader.ReadHeader(header);
    }
    // One place for each declared parameter, so the indexes match the operation; input parameters
    // keep a default value.
    reply.Params.resize(operation.Parameters.size());
    for (size_t i = 0; i < operation.Parameters.size(); ++i) {
        const TServiceParameter& parameter = operation.Parameters[i];
        if (parameter.Direction == pdIn)
            continue;
        const pugi::xml_node accessor = Accessor(response, parameter.Name);
        if (!accessor)
            Invalid(operation, "the value " + std::string(parameter.Name) + " is missing");
        reply.Params[i] = reader.ReadValue(accessor, parameter.Type, parameter.Name);
    }
    if (operation.Result != stNone) {
        // The result is "return", or else the first accessor that is no parameter.
        pugi::xml_node result = Accessor(response, "return");
        for (pugi::xml_node child = response.first_child(); child && !result; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view name = LocalName(child);
            // Input parameters count as well. If the reply holds pSec, Total and Answer, and Total
            // is a declared parameter, Answer is the result.
            const bool isParameter =
                name == SecureParameterName ||
                std::any_of(operation.Parameters.begin(), operation.Parameters.end(),
                            [name](const TServiceParameter& parameter) { return parameter.Name == name; });
            if (!isParameter)
                result = child;
        }
        if (!result)
            Invalid(operation, "the result is missing");
        reply.Result = reader.ReadValue(result, operation.Result, "return");
    }
    return reply;
}

namespace {

// An xsd:int, xsd:double or xsd:boolean value.
bool IsPlainScalar(std::string_view text) {
    if (text == "true" || text == "false" || text == "NaN" || text == "INF" || text == "-INF")
        return true;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Digits before and after the point are counted together, so 5. and .5 pass while a lone point
    // or sign fails.
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const size_t start = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        }
        if (i == start)
            return false;
    }
    return i == text.size();
}

struct TStringSink : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

} // namespace

namespace {

// A value declared as text or bytes (by its own type, or by the type of the array holding it) is
// hidden however it reads: a login or a code made of digits is no number.
bool DeclaredAsText(const pugi::xml_node& element) {
    // Compares the beginning, since an array type ends with its count: xsd:string[2] becomes
    // string[2].
    const auto textType = [](std::string_view type) {
        type = LocalName(type);
        return type.starts_with("string") || type.starts_with("base64");
    };
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = LocalName(std::string_view(attribute.name()));
        if (name == "type" && textType(attribute.value()))
            return true;
    }
    // The items that AppendArray writes have no type attribute, so the declaration is sought on
    // the parent.
    for (const pugi::xml_attribute& attribute : element.parent().attributes()) {
        if (LocalName(std::string_view(attribute.name())) == "arrayType" && textType(attribute.value()))
            return true;
    }
    return false;
}

} // namespace

// Keeps the element structure and the plain numbers and booleans, and replaces other texts by
// their sizes. An envelope that does not parse is reported by its size alone.
std::string SoapTraceText(std::string_view envelope) {
    pugi::xml_document document;
    if (!document.load_buffer(envelope.data(), envelope.size(), pugi::parse_default, pugi::encoding_utf8))
        return "[" + std::to_string(envelope.size()) + " bytes that are no XML]";
    // An explicit stack replaces recursion, so deep nesting uses no call stack here. The order of
    // the visit does not matter, as the texts are changed in place.
    std::vector<pugi::xml_node> pending{document};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                pending.push_back(child);
            } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                const std::string_view text = child.value();
                // Hash is hidden by name, since one made of digits would pass as a number. An
                // integer element holding 12 keeps it, while a text abc becomes [3 bytes].
                if (LocalName(node) == "Hash" || DeclaredAsText(node) || !IsPlainScalar(text))
                    child.set_value(("[" + std::to_string(text.size()) + " bytes]").c_str());
            }
        }
    }
    TStringSink sink;
    document.save(sink, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return sink.Text;
}

} // namespace oxbrow
