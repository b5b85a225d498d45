// Memory pages of the element trees' arenas. A tree's full-size pages are
// kept when it is freed, for the next tree, up to a bound for the process:
// fresh memory costs a page fault per 4 KB, which on a virtual machine takes
// longer than parsing the text that fills it, and malloc gives freed pages of
// a large tree back to the system. Shared by all threads.
#pragma once

#include <cstddef>

namespace ostrel {

// The size of a pooled page: below 32 KB with malloc's own header, so that
// pages beyond the bound, freed to malloc, stay in its heap as well.
inline constexpr size_t kXmlPageBytes = 32 * 1024 - 16;

// A page of kXmlPageBytes; throws std::bad_alloc when memory runs out.
void* AllocateXmlPage();
// Takes back a page that AllocateXmlPage gave out.
void ReleaseXmlPage(void* page);

} // namespace ostrel
