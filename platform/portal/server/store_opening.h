// The store a --db argument names: a postgresql:// (or postgres://) URI opens
// the PostgreSQL store, anything else is the path of an SQLite file.
#pragma once

#include "platform/portal/server/portal_store.h"

#include <memory>
#include <string>

namespace ostrel {

enum class TStoreOpening {
    // A new database (an SQLite file that does not exist, a PostgreSQL
    // database holding no portal), schema created.
    CreateNew,
    // A database holding a portal, upgraded in place when an earlier server
    // version made it.
    Existing,
};

std::unique_ptr<IPortalStore> OpenPortalStore(const std::string& database, TStoreOpening opening);

// The reason a --db argument is refused (a PostgreSQL URI carrying a
// password, one libpq cannot read); empty when it is fine.
std::string DatabaseArgumentProblem(const std::string& database);

} // namespace ostrel
