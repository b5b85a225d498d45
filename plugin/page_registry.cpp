/*
 * Keeps preferences pages in a vector sorted by case-insensitive name. Register finds the
 * insertion place by binary search and skips a name that is already present. Name indexes the
 * sorted order, and Create runs the factory of the matching page.
 */
#include "plugin/page_registry.h"

#include "common/ascii_text.h"

#include <algorithm>

namespace ostrel {

void TPageRegistry::Register(const WideString& name, TOptionsFormFactory factory) {
    auto at = std::lower_bound(pages_.begin(), pages_.end(), name,
                               [](const TPage& page, const WideString& wanted) {
                                   return CompareAsciiText(page.Name.View(), wanted.View()) < 0;
                               });
    // lower_bound stops at the first page not ordered before the name, so an equal name can only
    // sit there; for example, with General registered, registering general stops at it and is
    // ignored.
    if (at != pages_.end() && SameAsciiText(at->Name.View(), name.View())) {
        return;
    }
    pages_.insert(at, TPage{name, std::move(factory)});
}

const WideString& TPageRegistry::Name(int index) const {
    return pages_.at(index).Name;
}

std::unique_ptr<TOptionsForm> TPageRegistry::Create(const WideString& name) const {
    for (const TPage& page : pages_) {
        if (SameAsciiText(page.Name.View(), name.View())) {
            return page.Factory();
        }
    }
    return nullptr;
}

} // namespace ostrel
