// A table on the server whose order keys an earlier Quorvane wrote: the owner's session
// writes them again, every row kept; any other session is refused with the cause.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"

namespace qrvn::testing {
namespace {

class ServerEarlierKeys : public ServerTest {
protected:
    // The table of rows, with an index over City, its City keys as format 3 wrote them
    // (the small Latin-1 letters not yet folded onto their capitals) and no encoding named.
    void MakeEarlierTable(const std::vector<std::string>& rows) {
        MakeTable(rows);
        Open();
        CreateIndex(kHandle, "CITY", false, {"City"});
        CloseAll();
        for (const std::string& row : rows) {
            const std::string city = RecordOf(row).Get(ZipField::City);
            Admin("UPDATE {t} SET \"City:key\" = '\\x" + Hex(Format3Key(city)) + "'::bytea WHERE \"City\" = '\\x" +
                  Hex(city.substr(0, city.find_last_not_of(' ') + 1)) + "'::bytea");
        }
        Admin("COMMENT ON TABLE {t} IS NULL");
    }

    // The key of format 3 for a text of letters, blanks and Latin-1 letters: a letter as
    // its capital, a code from 128 on as the code less 37.
    static std::string Format3Key(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        for (char& c : text) {
            const auto code = static_cast<unsigned char>(c);
            c = static_cast<char>(code >= 128 ? code - 37 : std::toupper(code));
        }
        return text;
    }

    static std::string Hex(const std::string& bytes) {
        std::string hex;
        for (const char c : bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
            hex += digits;
        }
        return hex;
    }

    static std::vector<std::string> CitiesForward() {
        std::vector<std::string> cities;
        for (MoveFirst(kHandle); !AtEnd(kHandle); MoveNext(kHandle)) {
            std::string city = Current(kHandle).Get(ZipField::City);
            cities.push_back(city.erase(city.find_last_not_of(' ') + 1));
        }
        return cities;
    }
};

const std::vector<std::string> kRows = {"81212|CO|Ca\xf1on City|719", "87532|NM|ESPA\xd1OLA|505",
                                        "81212|CO|CA\xd1ON CITY|719", "87532|NM|Espa\xf1ola|505",
                                        "10001|NY|New York|212"};

TEST_F(ServerEarlierKeys, TheOwnersSessionWritesTheKeysAgainKeepingEveryRow) {
    MakeEarlierTable(kRows);
    Open();
    EXPECT_EQ(RecordCount(kHandle), kRows.size());
    SetIndex(kHandle, "CITY");
    // Each accented pair is equal now, in the order of insertion.
    EXPECT_EQ(CitiesForward(), (std::vector<std::string>{"Ca\xf1on City", "CA\xd1ON CITY", "ESPA\xd1OLA",
                                                        "Espa\xf1ola", "New York"}));
    SetIndex(kHandle, "ZIP");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"10001", "81212", "81212", "87532", "87532"}));
    CloseAll();
    EXPECT_EQ(Admin("SELECT pg_catalog.obj_description('{t}'::regclass, 'pg_class')").rfind("qrvn order keys ", 0), 0u);
}

TEST_F(ServerEarlierKeys, AnotherRoleIsRefusedWithTheCauseChangingNothing) {
    MakeEarlierTable(kRows);
    const std::string keysBefore = Admin("SELECT string_agg(encode(\"City:key\", 'hex'), ',' ORDER BY \"row:id\") FROM {t}");
    UseRole(MakeRole("editor", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT, INSERT, UPDATE, DELETE ON {t} TO {r}"));
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const StoreError& failure) {
        EXPECT_TRUE(failure.Is(StoreCode::NeedsRepair));
        EXPECT_EQ(failure.Cause(),
                  "the table's order keys are of an earlier Quorvane's encoding; its owner brings them to this "
                  "version's, keeping every row, with: qrvngen --update");
    }
    CloseAll();
    EXPECT_EQ(Admin("SELECT string_agg(encode(\"City:key\", 'hex'), ',' ORDER BY \"row:id\") FROM {t}"), keysBefore);
    EXPECT_EQ(Admin("SELECT coalesce(pg_catalog.obj_description('{t}'::regclass, 'pg_class'), 'none')"), "none");
}

}  // namespace
}  // namespace qrvn::testing
