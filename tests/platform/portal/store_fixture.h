// A fresh SQLite store in a temporary folder, with a fake clock, for the
// in-process server tests.
#pragma once

#include "common/testing/fake_services.h"
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/sqlite_store.h"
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

} // namespace ostrel::testing
