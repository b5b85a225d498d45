#include "records/xml_indent.h"

namespace ostrel {

int& IndentLevel() {
    thread_local int level = 0;
    return level;
}

void AppendIndentation(std::string& out, int level) {
    if (level > 0) {
        out.append(static_cast<size_t>(level) * 4, ' ');
    }
}

void AppendIndentation(std::string& out) {
    AppendIndentation(out, IndentLevel());
}

} // namespace ostrel
