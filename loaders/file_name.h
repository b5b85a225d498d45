// The file name part of a path, as the loaders' messages show it.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Everything after the last "/"; the whole path when it has none.
std::string ExtractFileName(std::string_view path);

// The extension of the path's file name, from its last dot on (dot included);
// empty when the file name has no dot.
std::string ExtractFileExtension(std::string_view path);

} // namespace ostrel
