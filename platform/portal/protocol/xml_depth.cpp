#include "platform/portal/protocol/xml_depth.h"

namespace ostrel {

namespace {

// Position just after terminator, searching from `from`; the end of text when
// it does not occur.
size_t After(std::string_view text, size_t from, std::string_view terminator) {
    size_t at = text.find(terminator, from);
    return at == std::string_view::npos ? text.size() : at + terminator.size();
}

// Position just after the ">" that ends a tag opened at `from`, passing over
// quoted attribute values; selfClosing tells whether it was "/>".
size_t AfterTag(std::string_view text, size_t from, bool& selfClosing) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = false;
    return text.size();
}

} // namespace

int XmlNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            break;
        }
        std::string_view rest = text.substr(open);
        if (rest.starts_with("<!--")) {
            i = After(text, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = After(text, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = After(text, open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            i = After(text, open + 2, ">");
        } else if (rest.starts_with("</")) {
            --depth;
            i = After(text, open + 2, ">");
        } else {
            bool selfClosing = false;
            i = AfterTag(text, open + 1, selfClosing);
            if (!selfClosing) {
                ++depth;
                if (depth > deepest) {
                    deepest = depth;
                }
            } else if (depth + 1 > deepest) {
                deepest = depth + 1;
            }
            if (deepest > limit) {
                return deepest;
            }
        }
    }
    return deepest;
}

} // namespace ostrel
