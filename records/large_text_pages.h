// Memory for a text of many megabytes, written once from start to end: on
// first touch each 4 KB page costs a fault, which on a virtual machine can
// take longer than writing the page. Large pages cut the faults 512-fold.
#pragma once

#include <string>

namespace ostrel {

// Asks for large pages for the 2 MB stretches that text's reserved memory
// covers; nothing for a smaller reservation. Only a hint: the text behaves
// the same whatever the system grants.
void PreferLargePages(std::string& text);

} // namespace ostrel
