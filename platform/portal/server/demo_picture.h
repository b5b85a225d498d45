// Pictures for the demonstration factory: a small baseline JPEG per board
// kind and equipment class, drawn from the name so each looks different.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// A 160 x 120 colour JPEG: a board outline with chips and pins in colours
// derived from `name`.
std::string DemoPicture(std::string_view name);

} // namespace ostrel
