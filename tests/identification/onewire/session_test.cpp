// Every session the layer opens is closed again, also when an exception
// leaves an operation half way: the port is free for the next session.
#include "tests/identification/onewire/one_wire_fixture.h"

#include <functional>
#include <stdexcept>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;

// Throws on the first line that begins with Prefix.
class TThrowingLog : public IOneWireLog {
public:
    explicit TThrowingLog(std::string prefix) : prefix_(std::move(prefix)) {}
    void Line(const std::string& line) override {
        if (line.starts_with(prefix_)) {
            throw std::runtime_error("log failed");
        }
    }

private:
    std::string prefix_;
};

bool PortIsFree() {
    TOneWireSession session(1, 1);
    return session.IsOpen();
}

TEST_F(OneWireTest, SessionsAreClosedWhenAnExceptionLeavesAnOperation) {
    struct Case {
        const char* Name;
        const char* ThrowOn;
        std::function<void(TOneWireManager&, TOneWireChain&)> Run;
    };
    const Case cases[] = {
        {"search", "Failed TMFirst", [](TOneWireManager& m, TOneWireChain& c) { m.Discover(c); }},
        {"reading", " Device:", [](TOneWireManager& m, TOneWireChain& c) { m.Discover(c); }},
        {"reading a device", "Page 0 Scratched",
         [](TOneWireManager& m, TOneWireChain& c) { m.Discover(c); }},
        {"programming", "TMProgramBlock Error",
         [](TOneWireManager& m, TOneWireChain& c) { c.Program(m, "QB", 1, 1); }},
        {"scratching", "TMProgramBlock Error",
         [](TOneWireManager& m, TOneWireChain& c) { c.Device(1).ZeroPage(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TChip scratched = NewChip(kFamilyDs2406, 2);
        std::fill_n(scratched.Data.begin(), kPageSize, 0x00);
        std::copy_n(ChipWithRecord(kFamilyDs2406, 2, "QB", 1, 1).Data.begin(), kPageSize,
                    scratched.Data.begin() + kPageSize);
        const bool empty = std::string(c.ThrowOn) == "Failed TMFirst";
        SavePort(empty ? std::vector<TChip>{} : std::vector{NewChip(kFamilyDs2406, 1), scratched});
        Chain.Quiet = true;
        if (!empty) {
            Discover();
        }
        Port.Save(TPortState{Port.Load().Chips, {.FailProgramBlocks = 1}});
        TThrowingLog log(c.ThrowOn);
        Manager.SetLog(log);
        EXPECT_THROW(c.Run(Manager, Chain), std::runtime_error);
        Manager.SetLog(Log);
        EXPECT_TRUE(PortIsFree());
    }
}

} // namespace
} // namespace ostrel::testing
