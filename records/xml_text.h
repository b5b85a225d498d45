// Text helpers of the XML form: escaping of element text, splitting into
// lines, the text of CDATA and comment sections, and name texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Appends `text` with "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;".
// Quotes and apostrophes stay as they are.
void AppendEscapedXmlText(std::string& out, std::string_view text);
// Sets `out` to the UTF-8 form of `text`; ASCII text, the usual field value,
// is narrowed in one pass into out's own memory.
void AssignUtf8(std::string& out, std::u16string_view text);

// Appends an element holding text: "<openTag>text</name>" with the text
// escaped, or "<openTag />" when the text is empty. openTag is the name with
// whatever attribute text the element shows.
void AppendTextElement(std::string& out, std::string_view openTag, std::string_view name,
                       std::string_view text);

// Appends `text` with "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" replaced
// by their characters, in one pass: a replaced character is never part of a
// further replacement, so "&amp;lt;" gives "&lt;". Every other "&" sequence,
// numeric references included, stays unchanged.
void AppendUnescapedXmlText(std::string& out, std::string_view text);

// The lines of `text`, each ended by a carriage return, a line feed or both; a
// last line without an ending counts when it is not empty.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// The text of a CDATA or comment section read as one token: the last line is
// dropped when it is blank, the leading whitespace count of the first line is
// removed from every line that starts with at least that much whitespace, and
// each line is ended by "\r\n".
std::string SectionTextFromToken(std::string_view token);

// Exact, case-sensitive comparison of short texts such as tokens and element
// names, kept inline instead of a library call.
inline bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The part of a name text before its first blank: the element name.
std::string_view ElementNameOf(std::string_view nameText);

// A wanted child name: compared with a child's full name when it holds a
// ":", otherwise with the child's local name (after its first ":").
struct TXmlNameKey {
    std::string_view Key;
    bool FullName;

    explicit TXmlNameKey(std::string_view name)
        : Key(ElementNameOf(name)), FullName(Key.find(':') != std::string_view::npos) {}

    // The local name is compared without searching the child's name for its
    // first ":" unless the name can hold the key after one: records read
    // every field through a search among their children.
    bool Matches(std::string_view name) const {
        if (FullName || name.size() <= Key.size()) {
            return name == Key;
        }
        size_t colon = name.size() - Key.size() - 1;
        return name[colon] == ':' && name.ends_with(Key) &&
               name.substr(0, colon).find(':') == std::string_view::npos;
    }
};

// True when the text is nothing but tabs, line feeds, carriage returns and
// blanks (or empty).
bool IsXmlWhitespace(std::string_view text);

// True when the text begins with an ASCII letter or "_".
bool StartsWithIdentifier(std::string_view text);

} // namespace ostrel
