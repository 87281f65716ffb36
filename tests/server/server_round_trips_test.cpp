// How often the server store asks the server, counted in a private cluster's log: a
// window's move and the read of the record it lands on are one round trip.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
#include "tests/server/server_test.h"
#include "tests/server/statement_log.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class RoundTrips : public ServerTest {};

struct Move {
    const char* name;
    std::function<void()> move;
    const char* landsOn;  // the zip code read after it
};

TEST_F(RoundTrips, AMoveOrASeekAndTheReadOfItsRecordAreOneRoundTripAndAReadAgainIsOneMore) {
    TestCluster own;
    UseSetting(own.Address().Setting());
    MakeTable({"1|NY|A|1", "2|NY|B|1", "3|NY|C|1", "4|NY|D|1", "5|NY|E|1"});
    StatementLog log(own.Address());
    Open();
    SetIndex(kHandle, "ZIP");
    const std::vector<Move> moves = {
        {"MoveFirst", [] { MoveFirst(kHandle); }, "1"},
        {"MoveNext", [] { MoveNext(kHandle); }, "2"},
        {"MovePrevious", [] { MovePrevious(kHandle); }, "1"},
        {"SeekGreaterOrEqual", [] { SeekGreaterOrEqual(kHandle, {"4"}); }, "4"},
        {"MoveLast", [] { MoveLast(kHandle); }, "5"},
    };
    // A statement is prepared the second time it runs: the third round is what every
    // later one is.
    for (int round = 1; round <= 3; ++round) {
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(move.name) + ", round " + std::to_string(round));
            log.Mark();
            move.move();
            ASSERT_FALSE(AtEnd(kHandle));
            EXPECT_EQ(CurrentZip(kHandle), move.landsOn);
            if (round == 3) {
                EXPECT_EQ(log.RoundTrips(), 1) << log.Logged();
            }
            // Read again, the record is asked for again: another program may have changed it.
            log.Mark();
            EXPECT_EQ(CurrentZip(kHandle), move.landsOn);
            if (round == 3) {
                EXPECT_EQ(log.RoundTrips(), 1) << log.Logged();
            }
        }
    }
}

}  // namespace
}  // namespace qrvn::testing
