// The cause after the message: each way a program can fail to reach or read the table
// on the server, through QRVS's standard error (the message first and unchanged, the
// cause after it, on one line, never a password); the window's refused edits, whose
// causes come on standard error once the window has closed; libpq that cannot be loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "store/store.h"
#include "store/store_error.h"
#include "tests/faults/qrvn_driver.h"
#include "tests/faults/shipped_files.h"
#include "tests/server/server_test.h"
#include "tests/support/fixture.h"
#include "tests/support/support.h"

namespace qrvn::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Rows = {"49085|MI|SAINT JOSEPH|269", "60601|IL|CHICAGO|312"};
const std::vector<std::string> Lookup = {"--zip", "49085"};

// What a case does to the setting of the test's schema (as its owner).
struct CauseCase {
    const char* name;
    StoreCode code;
    // The setting QRVS is given, from the schema's own and the name of a role that may
    // log in but is granted nothing.
    std::string (*setting)(const std::string& own, const std::string& outsider);
    const char* cause;   // what the cause says (a part of it)
    const char* secret;  // what must not be in the message, or nothing
};
void PrintTo(const CauseCase& c, std::ostream* out) { *out << c.name; }

const CauseCase Cases[] = {
    {"WrongPort", StoreCode::BadFileNameOrNumber, [](const std::string& own, const std::string&) { return own + " port=1"; },
     ".s.PGSQL.1\" failed: No such file or directory Is the server running", nullptr},
    {"UnknownDatabase", StoreCode::BadFileNameOrNumber,
     [](const std::string& own, const std::string&) { return own + " dbname=no_such_database"; },
     "database \"no_such_database\" does not exist", nullptr},
    {"UnknownRole", StoreCode::BadFileNameOrNumber,
     [](const std::string& own, const std::string&) { return own + " user=no_such_role"; },
     "role \"no_such_role\" does not exist", nullptr},
    {"RoleWithoutSelect", StoreCode::BadFileNameOrNumber,
     [](const std::string& own, const std::string& outsider) { return own + " user=" + outsider; },
     "permission denied for the table \"QorvInfo\"", nullptr},
    {"PasswordInSetting", StoreCode::BadFileNameOrNumber,
     [](const std::string& own, const std::string&) { return own + " password=hunter2"; },
     "a password in the setting is refused: use ~/.pgpass", "hunter2"},
    {"MalformedSetting", StoreCode::BadFileNameOrNumber,
     [](const std::string& own, const std::string&) { return own + " port"; },
     "the setting cannot be read: missing \"=\" after \"port\" in connection info string", nullptr},
    {"MalformedUriWithAPassword", StoreCode::BadFileNameOrNumber,
     [](const std::string&, const std::string&) { return std::string("postgresql://clerk:hunter2@[::1/zips"); },
     "the setting cannot be read: ", "hunter2"},
};

class ServerCauses : public ServerTest, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(ServerCauses, QrvsSaysTheMessageThenTheCauseOnOneLine) {
    const CauseCase& c = GetParam();
    MakeTable(Rows);
    const std::string outsider = MakeRole("outsider", "GRANT USAGE ON SCHEMA {s} TO {r}");
    UseSetting(c.setting(Schema().Setting(), outsider));
    ScratchDir folder;
    const ProcessResult qrvs = RunProcess(CopyProgram("QRVS", folder.Path()), Lookup, folder.Path());
    EXPECT_EQ(qrvs.exitCode, 1) << qrvs.err;
    EXPECT_EQ(qrvs.out, "");
    // "qrvs: LOCATION: MESSAGE: CAUSE", one line.
    const std::string message = std::string(": ") + MessageOf(c.code) + ": ";
    EXPECT_EQ(qrvs.err.rfind("qrvs: ", 0), 0u) << qrvs.err;
    EXPECT_NE(qrvs.err.find(message), std::string::npos) << qrvs.err;
    EXPECT_NE(qrvs.err.find(c.cause, qrvs.err.find(message)), std::string::npos) << qrvs.err;
    EXPECT_EQ(qrvs.err.find('\n'), qrvs.err.size() - 1) << qrvs.err;
    EXPECT_EQ(qrvs.err.find('\t'), std::string::npos) << qrvs.err;
    if (c.secret != nullptr) {
        EXPECT_EQ(qrvs.err.find(c.secret), std::string::npos) << qrvs.err;
    }
}

INSTANTIATE_TEST_SUITE_P(EachCause, ServerCauses, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

class ServerLibrary : public ServerTest {};

TEST_F(ServerLibrary, QrvsSaysWhyLibpqCannotBeLoaded) {
    QRVN_SKIP_UNLESS_ROOT("hides libpq behind an empty file in a mount namespace");
    // The file the loader finds for libpq, as the programs ask for it.
    void* library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    link_map* loaded = nullptr;
    ASSERT_EQ(::dlinfo(library, RTLD_DI_LINKMAP, &loaded), 0) << ::dlerror();
    const std::string path = loaded->l_name;
    ::dlclose(library);
    ScratchDir folder;
    const fs::path qrvs = CopyProgram("QRVS", folder.Path());
    const ProcessResult hidden = RunProcess(
        "/usr/bin/unshare",
        {"-m", "sh", "-c", "mount --bind /dev/null \"$0\" && exec \"$1\" --zip 49085", path, qrvs.string()},
        folder.Path());
    EXPECT_EQ(hidden.exitCode, 1) << hidden.err;
    EXPECT_NE(hidden.err.find(std::string(": ") + StoreMessage::BadFileNameOrNumber + ": " + path + ": "),
              std::string::npos)
        << hidden.err;
}

class ServerWindowCauses : public ServerTest {};

TEST_F(ServerWindowCauses, ARefusedEditKeepsItsBoxAndTheCauseComesOnStandardErrorAfterTheWindowCloses) {
    MakeTable(Rows);
    UseRole(MakeRole("searcher", "GRANT USAGE ON SCHEMA {s} TO {r}; GRANT SELECT ON {t} TO {r}"));
    ScratchDir folder;
    QrvnDriver window(folder.Path(), CopyProgram("QRVN", folder.Path()));
    ASSERT_TRUE(window.Started()) << window.Screen();
    ASSERT_TRUE(window.ClearAndType({"REFUSED", "MI", "91003", "269"})) << window.Screen();
    window.Add();
    ASSERT_TRUE(window.WaitFor(StoreMessage::BadFileMode)) << window.Screen();
    // The box says the message alone, as it always has.
    EXPECT_EQ(window.Screen().find("permission denied"), std::string::npos) << window.Screen();
    window.CloseBox();
    window.Add();  // the same refusal again: said once
    ASSERT_TRUE(window.WaitFor(StoreMessage::BadFileMode)) << window.Screen();
    window.CloseBox();
    window.Close();
    EXPECT_EQ(window.ExitStatus(), 0) << window.Screen();
    // The line may wrap at the 80th column.
    std::string screen = window.Screen();
    std::erase(screen, '\n');
    const std::string said = std::string(": ") + StoreMessage::BadFileMode + ": permission denied for table QorvInfo";
    const std::size_t first = screen.find(said);
    EXPECT_NE(first, std::string::npos) << screen;
    EXPECT_EQ(screen.find(said, first + 1), std::string::npos) << screen;
    EXPECT_NE(screen.find("qrvn: "), std::string::npos) << screen;
}

}  // namespace
}  // namespace qrvn::testing
