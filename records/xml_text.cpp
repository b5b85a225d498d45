/*
 * Implements the text helpers of the XML form over plain string views: escaping for output,
 * unescaping for input, UTF-16 to UTF-8 narrowing, line splitting and section text. Escaping finds
 * the next special character with FindEscaped and copies the runs between them in bulk; unescaping
 * does the same with memchr on "&". SectionTextFromToken builds on SplitTextLines and the blank
 * counters, which count only spaces and tabs.
 */
#include "records/xml_text.h"

#include "common/com/utf.h"

#include <cstdint>
#include <cstring>

namespace ostrel {

namespace {

bool IsIndentBlank(char c) {
    return c == ' ' || c == '\t';
}

size_t LeadingBlanks(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && IsIndentBlank(line[n])) {
        ++n;
    }
    return n;
}

bool IsBlankLine(std::string_view line) {
    return LeadingBlanks(line) == line.size();
}

// The position of the first "&", "<" or ">" in data[0..size), or size; eight
// bytes at a time, as element texts are rendered by the million.
size_t FindEscaped(const char* data, size_t size) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    size_t i = 0;
    // Whole words are tested while eight bytes remain. A hit only stops this loop; the byte loop
    // below then finds the exact position, starting from that word.
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        // A byte of x is zero where the text has the character; (x - 1) & ~x
        // sets its high bit then (and may set it for some bytes above a zero
        // one, which the byte search below passes over).
        auto zeroBytes = [word](char c) {
            const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
            return (x - kOnes) & ~x & kHighs;
        };
        if ((zeroBytes('&') | zeroBytes('<') | zeroBytes('>')) != 0) {
            break;
        }
    }
    // Handles the tail of fewer than eight bytes, or the word that held a hit.
    for (; i < size; ++i) {
        if (data[i] == '&' || data[i] == '<' || data[i] == '>') {
            return i;
        }
    }
    return size;
}

struct TEntity {
    std::string_view Name;
    char Character;
};
constexpr TEntity kEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};

} // namespace

void AppendTextElement(std::string& out, std::string_view openTag, std::string_view name,
                       std::string_view text) {
    out.push_back('<');
    out.append(openTag);
    if (text.empty()) {
        out.append(" />");
        return;
    }
    out.push_back('>');
    AppendEscapedXmlText(out, text);
    out.append("</");
    out.append(name);
    out.push_back('>');
}

void AppendEscapedXmlText(std::string& out, std::string_view text) {
    const char* data = text.data();
    const size_t size = text.size();
    size_t start = 0;
    for (;;) {
        const size_t i = start + FindEscaped(data + start, size - start);
        out.append(data + start, i - start);
        if (i == size) {
            return;
        }
        out.append(data[i] == '&' ? "&amp;" : data[i] == '<' ? "&lt;" : "&gt;");
        start = i + 1;
    }
}

void AssignUtf8(std::string& out, std::u16string_view text) {
    // Sized first so that ASCII characters are written in place. At the first character of 0x80 or
    // above, the whole text, including the prefix already narrowed, is converted again by
    // Utf16ToUtf8.
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x80) {
            out = Utf16ToUtf8(text);
            return;
        }
        out[i] = static_cast<char>(text[i]);
    }
}

void AppendUnescapedXmlText(std::string& out, std::string_view text) {
    size_t start = 0;
    for (;;) {
        const void* found = std::memchr(text.data() + start, '&', text.size() - start);
        if (found == nullptr) {
            out.append(text.data() + start, text.size() - start);
            return;
        }
        size_t at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        out.append(text.data() + start, at - start);
        std::string_view rest = text.substr(at + 1);
        start = at + 1;
        // An "&" that matches no entity stays as it is: only the ampersand is written, and
        // scanning resumes right after it, so "&x;" comes out unchanged.
        char replaced = '&';
        for (const TEntity& entity : kEntities) {
            // substr clamps at the end of rest, so a text ending in "&am" matches nothing.
            if (rest.substr(0, entity.Name.size()) == entity.Name) {
                replaced = entity.Character;
                start += entity.Name.size();
                break;
            }
        }
        out.push_back(replaced);
    }
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        lines.push_back(text.substr(start, end - start));
        // A CR followed by LF ends one line, but LF followed by CR ends two. So a, LF, CR, b gives
        // the lines a, an empty one and b.
        if (end < text.size() && text[end] == '\r') {
            ++end;
        }
        if (end < text.size() && text[end] == '\n') {
            ++end;
        }
        start = end;
    }
    return lines;
}

std::string SectionTextFromToken(std::string_view token) {
    std::vector<std::string_view> lines = SplitTextLines(token);
    if (!lines.empty() && IsBlankLine(lines.back())) {
        lines.pop_back();
    }
    // Example: the lines "  a", "    b" and a blank last line give an indent of 2 and the text "a"
    // CRLF "  b" CRLF.
    size_t indent = lines.empty() ? 0 : LeadingBlanks(lines.front());
    std::string text;
    text.reserve(token.size() + 2 * lines.size());
    for (std::string_view line : lines) {
        // A line with less leading blank than the first line keeps all of its text.
        if (LeadingBlanks(line) >= indent) {
            line.remove_prefix(indent);
        }
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

std::string_view ElementNameOf(std::string_view nameText) {
    // Without a blank, find gives npos and the whole text is the name.
    return nameText.substr(0, nameText.find(' '));
}

bool IsXmlWhitespace(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

bool StartsWithIdentifier(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    char c = text.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace ostrel
