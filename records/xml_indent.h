// The indentation level of XML rendering: 4 blanks per level. Every rendering
// raises it for nested content and returns it to where it was when done.
#pragma once

#include <string>

namespace ostrel {

// The current level. One counter per thread: renderings on one thread share
// it, renderings on different threads cannot disturb each other.
int& IndentLevel();

// Appends the indentation of a level (nothing for a level below 1), by
// default the current one.
void AppendIndentation(std::string& out, int level);
void AppendIndentation(std::string& out);

// Restores the level it found when it goes out of scope, also when a
// rendering ends with an exception.
class TIndentLevelRestorer {
public:
    TIndentLevelRestorer() : saved_(IndentLevel()) {}
    ~TIndentLevelRestorer() { IndentLevel() = saved_; }
    TIndentLevelRestorer(const TIndentLevelRestorer&) = delete;
    TIndentLevelRestorer& operator=(const TIndentLevelRestorer&) = delete;

private:
    int saved_;
};

} // namespace ostrel
