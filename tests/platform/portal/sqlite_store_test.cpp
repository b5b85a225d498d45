// What the SQLite store adds to the store interface: a private database file,
// and no database made where none can be.
#include "common/com/guard.h"
#include "platform/portal/server/server_commands.h"
#include "store_fixture.h"
#include "tests/support/wide_text.h"

#include <fstream>
#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::W;

using testing::StoreTest;

ComPtr<IEPM_Board> Board(const char* guid, const char* uniqueId) {
    auto board = NewRecord<TEPM_Board>();
    board->SetGUID(W(guid));
    board->SetUniqueID(W(uniqueId));
    return board.As<IEPM_Board>();
}

void Insert(IPortalStore& store, IPRT_Object* record) {
    store.Write([&](IStoreWriter& writer) { writer.Insert(*RecordTableOf(record), record); });
}

TEST_F(StoreTest, TheDatabaseAndItsLogAreTheOwnersOnly) {
    Insert(*store_, Board("{B1}", "U1").Get());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        struct stat status {};
        ASSERT_EQ(stat((folder_ / ("portal.db" + std::string(suffix))).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

TEST_F(StoreTest, NothingIsWrittenWhereNoNewDatabaseCanBe) {
    // An empty file is not taken for an empty database, and stays empty.
    const std::filesystem::path empty = folder_ / "empty.db";
    std::ofstream(empty).close();
    EXPECT_THROW(TSqliteStore(empty.string(), TSqliteStore::TOpenMode::Existing), ESqliteError);
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);

    // A demonstration database over an existing one is refused before its
    // passwords are written.
    TServerCommand command;
    command.Action = TServerCommand::TAction::InitDemo;
    command.DatabasePath = (folder_ / "portal.db").string();
    EXPECT_THROW(InitDemoCommand(command), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "portal.db.passwords"));
}

} // namespace
} // namespace ostrel
