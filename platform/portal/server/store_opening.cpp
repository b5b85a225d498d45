/*
 * Turns a --db argument into a store: a PostgreSQL URI opens the PostgreSQL store and anything
 * else opens an SQLite file, with the shared create-or-existing choice mapped to each store's own
 * opening mode. DatabaseArgumentProblem checks a PostgreSQL URI with libpq before the URI is used.
 */
#include "platform/portal/server/store_opening.h"

#include "platform/portal/server/pg_store.h"
#include "platform/portal/server/sqlite_store.h"

namespace ostrel {

std::unique_ptr<IPortalStore> OpenPortalStore(const std::string& database, TStoreOpening opening) {
    bool create = opening == TStoreOpening::CreateNew;
    if (IsPostgresUri(database)) {
        return std::make_unique<TPgStore>(database, create ? TPgSchemaOpening::CreateNew
                                                           : TPgSchemaOpening::Existing);
    }
    return std::make_unique<TSqliteStore>(database, create ? TSqliteStore::TOpenMode::CreateNew
                                                           : TSqliteStore::TOpenMode::Existing);
}

std::string DatabaseArgumentProblem(const std::string& database) {
    // Only PostgreSQL URIs are checked; an SQLite path is never refused here.
    if (!IsPostgresUri(database)) {
        return {};
    }
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.c_str(), &error);
    if (options == nullptr) {
        // A null error alongside a null result is reported as out of memory; trailing newlines are
        // trimmed so the refusal stays on one line.
        std::string message = error ? error : "out of memory";
        PQfreemem(error);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        return "--db: not a PostgreSQL URI libpq can read: " + message;
    }
    bool password = false;
    // The parsed options end at an entry with a null keyword; a password option counts only when
    // its value is set.
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val != nullptr) {
            password = true;
        }
    }
    PQconninfoFree(options);
    if (password) {
        // Every user of the machine can read a command line.
        return "--db: the PostgreSQL URI carries a password; leave it out and put it in "
               "~/.pgpass (or the file PGPASSFILE names) instead";
    }
    return {};
}

} // namespace ostrel
