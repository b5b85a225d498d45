// A pre-parse bound on element nesting, so that a request cannot make the
// server build an arbitrarily deep tree.
#pragma once

#include <string_view>

namespace ostrel {

// The deepest element nesting of XML text, counted from tags alone: "<name"
// opens, "</" closes, "/>" closes at once; comments, CDATA sections,
// declarations and quoted attribute values are passed over. Stops counting
// and returns as soon as limit is exceeded, so the scan is cheap for hostile
// input.
int XmlNestingDepth(std::string_view text, int limit);

} // namespace ostrel
