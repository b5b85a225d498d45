#include "records/xml_text.h"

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
    for (size_t i = 0;; ++i) {
        while (i < size && data[i] != '&' && data[i] != '<' && data[i] != '>') {
            ++i;
        }
        out.append(data + start, i - start);
        if (i == size) {
            return;
        }
        out.append(data[i] == '&' ? "&amp;" : data[i] == '<' ? "&lt;" : "&gt;");
        start = i + 1;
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
        char replaced = '&';
        for (const TEntity& entity : kEntities) {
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
    size_t indent = lines.empty() ? 0 : LeadingBlanks(lines.front());
    std::string text;
    text.reserve(token.size() + 2 * lines.size());
    for (std::string_view line : lines) {
        if (LeadingBlanks(line) >= indent) {
            line.remove_prefix(indent);
        }
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

std::string_view ElementNameOf(std::string_view nameText) {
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
