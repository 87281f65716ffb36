// The server's table as SQL clients see it: text in the database's own encoding, which
// carries every Latin-1 character the programs store byte for byte, keys that the server
// computes itself, exactly the store's order keys, for rows any client writes, and
// CHECKs that refuse, from every client, what the programs refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/src/order_key.h"
#include "store/store.h"
#include "store/zip_table.h"
#include "tests/server/server_test.h"
#include "tests/store/store_helpers.h"
#include "tests/support/fixture.h"

namespace qrvn::testing {
namespace {

std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

std::string WithoutTrailingBlanks(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

// A table of one wide column, wider than the 255 characters that take part in the order.
constexpr std::size_t kWidth = 300;
const TableDescriptor& TextsLayout() {
    static const TableDescriptor layout({{FixedTextType, kWidth, "Text"}});
    return layout;
}

// Every storable character (32-126, 160-255) at the start and in the middle of a text,
// all of them in one text, texts cut at the 255th character, and a Latin-1 letter.
std::vector<std::string> StoredTexts() {
    std::vector<std::string> texts;
    std::string all;
    for (int code = 32; code < 256; ++code) {
        if (code == 127) code = 160;
        const char c = static_cast<char>(code);
        texts.push_back({c, 'x', c, 'A'});
        all += c;
    }
    texts.push_back(all);
    texts.push_back(std::string(254, 'a') + " b" + std::string(44, 'c'));
    texts.push_back(std::string(254, 'a') + "\xe9" + std::string(44, ' ') + "z");
    texts.push_back(std::string(kWidth, '@'));
    texts.push_back("Ca\xf1on");
    return texts;
}

// Texts that a client writes with their trailing blanks, which the programs never store:
// their keys drop them.
const std::vector<std::string> kTextsWithTrailingBlanks = {"Ab  ", "   ", "", "\xe9 "};

struct Encoding {
    const char* name;
};

class ServerTableInEncoding : public ServerTest, public ::testing::WithParamInterface<Encoding> {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        database_ = "texts_" + Schema().Name();
        Admin(std::string("CREATE DATABASE ") + database_ + " ENCODING '" + GetParam().name +
              "' TEMPLATE template0 LOCALE 'C'");
        UseSetting(Cluster().Setting(ClusterSuperuser, "", database_));
    }
    void TearDown() override {
        ServerTest::TearDown();
        if (!database_.empty()) Admin("DROP DATABASE " + database_ + " WITH (FORCE)");
    }
    // A session of a client whose encoding is Latin-1, in the test's database.
    HeldSession Client() const {
        return HeldSession(Cluster().Setting(ClusterSuperuser, "", database_) + " client_encoding=LATIN1");
    }

    std::string database_;
};

TEST_P(ServerTableInEncoding, KeepsEveryLatin1CharacterAndComputesTheStoresOrderKeys) {
    const std::vector<std::string> texts = StoredTexts();
    OpenTable(DatabaseFileName, "Texts", kHandle, TextsLayout());
    CreateIndex(kHandle, "TEXT", false, {"Text"});
    for (const std::string& text : texts) InsertRecord(kHandle, text + std::string(kWidth - text.size(), ' '));
    CloseAll();
    HeldSession client = Client();
    for (const std::string& text : kTextsWithTrailingBlanks) {
        client.Run("INSERT INTO \"Texts\" (\"Text\") VALUES ('" + text + "')");
    }
    // Every row's value and key as the server holds them, in Latin-1.
    const std::vector<std::string> rows = Split(
        client.Run("SELECT string_agg(encode(convert_to(\"Text\", 'LATIN1'), 'hex') || ':' || "
                   "encode(convert_to(\"Text:key\", 'LATIN1'), 'hex'), ',' ORDER BY \"row:id\") FROM \"Texts\""),
        ',');
    std::vector<std::string> written = texts;
    written.insert(written.end(), kTextsWithTrailingBlanks.begin(), kTextsWithTrailingBlanks.end());
    ASSERT_EQ(rows.size(), written.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> row = Split(rows[i], ':');
        const std::string value = FromHex(row[0]);
        EXPECT_EQ(value, i < texts.size() ? WithoutTrailingBlanks(written[i]) : written[i]) << Visible(written[i]);
        EXPECT_EQ(FromHex(row[1]), OrderKey(value)) << Visible(value);
    }
    // The character the programs wrote is the one SQL names.
    EXPECT_EQ(client.Run("SELECT count(*) FROM \"Texts\" WHERE \"Text\" = 'Ca' || chr(241) || 'on'"), "1");

    // Read back by the store, byte for byte, in the text order.
    OpenTable(DatabaseFileName, "Texts", kHandle, TextsLayout());
    SetIndex(kHandle, "TEXT");
    std::vector<std::string> read;
    std::string record(kWidth, ' ');
    for (MoveFirst(kHandle); !AtEnd(kHandle); MoveNext(kHandle)) {
        ReadRecord(kHandle, record);
        read.push_back(WithoutTrailingBlanks(record));
    }
    std::vector<std::string> ordered;
    for (const std::string& text : written) ordered.push_back(WithoutTrailingBlanks(text));
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string& a, const std::string& b) { return TextCompare(a, b) < 0; });
    EXPECT_EQ(read, ordered);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerTableInEncoding,
                         ::testing::Values(Encoding{"UTF8"}, Encoding{"SQL_ASCII"}, Encoding{"LATIN1"}), CaseName());

// A value of the zip code table's city column (25 characters) written by plain SQL in
// the run's database (UTF8), as an expression.
struct ValueCase {
    const char* name;
    const char* city;
    bool stored;
};

class CityWrittenBySql : public ServerTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CityWrittenBySql, IsStoredOnlyWhenTheProgramsCouldHaveStoredIt) {
    MakeTable({"1|NY|A|1"});
    const std::string insert = std::string("INSERT INTO {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") VALUES "
                                           "('2', 'NY', ") + GetParam().city + ", '1')";
    std::string refusal;
    try {
        Admin(insert);
    } catch (const std::runtime_error& refused) {
        refusal = refused.what();
    }
    if (GetParam().stored) {
        EXPECT_EQ(refusal, "");
    } else {
        EXPECT_NE(refusal.find("violates check constraint \"QorvInfo_City_check\""), std::string::npos) << refusal;
    }
    EXPECT_EQ(Admin("SELECT count(*) FROM {t}"), GetParam().stored ? "2" : "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, CityWrittenBySql,
                         ::testing::Values(ValueCase{"ControlCharacter", "'A' || chr(7)", false},
                                           ValueCase{"Delete", "chr(127)", false},
                                           ValueCase{"ControlCharacterOfLatin1", "chr(150)", false},
                                           ValueCase{"BeyondLatin1", "'Caf' || chr(8364)", false},
                                           ValueCase{"WiderThanDeclared", "repeat('x', 26)", false},
                                           ValueCase{"AsWideAsDeclared", "repeat('x', 25)", true},
                                           ValueCase{"Latin1Letters", "chr(209) || 'and' || chr(250)", true}),
                         CaseName());

TEST_F(ServerTest, AControlCharacterTheStoreIsGivenIsRefusedAsATypeMismatchStoringNothing) {
    MakeTable({"1|NY|A|1"});
    Open();
    EXPECT_EQ(DescribedFailureOf([] { InsertRecord(kHandle, RecordOf("2|NY|A\x1b[2J|1").Bytes()); }),
              std::string(StoreMessage::TypeMismatch) +
                  ": new row for relation \"QorvInfo\" violates check constraint \"QorvInfo_City_check\"");
    EXPECT_EQ(RecordCount(kHandle), 1u);
}

// Rows written by INSERT, UPDATE, DELETE and COPY take their places in every index at
// once, as the programs' own; no client writes a key, and turning triggers off (a
// replica's session) does not stop the server computing them.
TEST_F(ServerTest, RowsThatPlainSqlWritesTakeTheirPlaceInEveryIndex) {
    MakeTable({"49085|MI|SAINT JOSEPH|269", "10001|NY|NEW YORK|212"});
    Admin("INSERT INTO {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") VALUES ('48901', 'mi', 'lansing  ', '517')");
    Admin("UPDATE {t} SET \"City\" = 'Saint Clair' WHERE \"ZipCode\" = '10001'");
    Admin("DELETE FROM {t} WHERE \"ZipCode\" = '49085'");
    Admin("COPY {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") FROM PROGRAM "
          "'printf ''49001\\tMI\\tKalamazoo\\t269\\n'''");
    Admin("SET session_replication_role = replica; "
          "INSERT INTO {t} (\"ZipCode\", \"State\", \"City\", \"AreaCode\") VALUES ('49684', 'Mi', '@Traverse', '231')");
    EXPECT_THROW(Admin("INSERT INTO {t} (\"ZipCode\", \"ZipCode:key\") VALUES ('1', '0')"), std::runtime_error);
    Open();
    SetIndex(kHandle, "ZIP");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"10001", "48901", "49001", "49684"}));
    SetIndex(kHandle, "STATE");
    EXPECT_EQ(ZipsForward(kHandle), (std::vector<std::string>{"49684", "49001", "48901", "10001"}));
    SeekGreaterOrEqual(kHandle, {"MI", "LANSING"});
    EXPECT_EQ(Current(kHandle).Get(ZipField::City), "lansing                  ");
}

}  // namespace
}  // namespace qrvn::testing
