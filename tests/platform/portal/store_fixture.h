// A fresh SQLite store in a temporary folder, with a fake clock, for the
// in-process server tests; and a fresh store of either kind (SQLite, or an
// empty database on the private PostgreSQL server) for the tests of the
// store interface.
#pragma once

#include "common/testing/fake_services.h"
#include "platform/portal/server/pg_store.h"
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/sqlite_store.h"
#include "tests/support/private_postgres.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace ostrel::testing {

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : folder_(MakeTemporaryFolder("ostrel-store")) {
        InitialiseSecrets();
        store_ = std::make_unique<TSqliteStore>((folder_ / "portal.db").string(),
                                                TSqliteStore::TOpenMode::CreateNew);
    }
    ~StoreTest() override {
        store_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::unique_ptr<TSqliteStore> store_;
    FakeClock clock_;
};

class AnyStoreTest : public ::testing::TestWithParam<TStoreKind> {
protected:
    AnyStoreTest() : folder_(MakeTemporaryFolder("ostrel-store")) {
        InitialiseSecrets();
        if (GetParam() == TStoreKind::Postgres) {
            postgres_ = std::make_unique<TPrivateDatabase>(TPrivateDatabase::TContent::Empty);
            store_ = std::make_unique<TPgStore>(postgres_->Uri(), TPgSchemaOpening::CreateNew);
        } else {
            store_ = std::make_unique<TSqliteStore>(Path(), TSqliteStore::TOpenMode::CreateNew);
        }
    }
    ~AnyStoreTest() override {
        store_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Runs SQL on the store's database as another program would.
    std::string QueryAsAnotherProgram(const std::string& sql) {
        return postgres_ ? postgres_->Query(sql) : QueryDatabase(Path(), sql);
    }
    std::string Path() const { return (folder_ / "portal.db").string(); }
    // Another store on the store's database, as a second server, or the
    // server restarted, opens it.
    std::unique_ptr<IPortalStore> OpenAgain() const {
        if (postgres_) {
            return std::make_unique<TPgStore>(postgres_->Uri(), TPgSchemaOpening::Existing);
        }
        return std::make_unique<TSqliteStore>(Path(), TSqliteStore::TOpenMode::Existing);
    }
    // A store on another new database of the same kind.
    std::unique_ptr<IPortalStore> NewOtherDatabase() {
        if (postgres_) {
            otherPostgres_ = std::make_unique<TPrivateDatabase>(TPrivateDatabase::TContent::Empty);
            return std::make_unique<TPgStore>(otherPostgres_->Uri(), TPgSchemaOpening::CreateNew);
        }
        return std::make_unique<TSqliteStore>((folder_ / "other.db").string(),
                                              TSqliteStore::TOpenMode::CreateNew);
    }

    std::filesystem::path folder_;
    std::unique_ptr<TPrivateDatabase> postgres_;
    std::unique_ptr<TPrivateDatabase> otherPostgres_;
    std::unique_ptr<IPortalStore> store_;
};

} // namespace ostrel::testing
