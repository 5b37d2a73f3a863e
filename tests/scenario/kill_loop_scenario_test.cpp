// The program killed at every file call of each function that writes lists:
// a child process runs the function and ends at once (as kill -9 would, no
// close, no clean-up) when the file layer asks the fault seam for the nth
// time; n goes from the first call to past the last. After each end every
// list is exactly as it was before the function or exactly as the function
// leaves it; a rename leaves the list under one name, its records whole.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_routines.h"
#include "platform/headless.h"
#include "startup/command_line.h"
#include "startup/main_program.h"
#include "support/list_fixture.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;
namespace fs = std::filesystem;
// The lists of drives B and C by "B:NAME.DOC" (hidden files, which a later
// run sweeps, left out).
using Lists = std::map<std::string, Bytes>;

constexpr int kKilled = 99;

Bytes List(const std::string& name, std::vector<std::vector<std::string>> records) {
    return test::ListFileBytes(name, "01-02-03", "01-02-03", {"NAME", "TOWN"}, records);
}

uint32_t FakeFree(int) {
    return 1000;
}

long killAt = 0;
long calls = 0;
FaultKind KillAtTheNthCall() {
    if (++calls == killAt) ::_exit(kKilled);
    return FaultKind::None;
}

struct Case {
    const char* function;
    Lists before;
    Keys keys;       // from the main menu back to it; empty: the import below
    Lists alsoSound; // a state between before and after that is whole all the same
};

class KillLoopScenario : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(home.drive('C')); }

    Lists Read() const {
        Lists lists;
        for (char d : {'B', 'C'})
            for (const auto& e : fs::directory_iterator(home.drive(d))) {
                const std::string name = e.path().filename().string();
                if (name[0] != '.') lists[std::string(1, d) + ":" + name] = home.read(d, name);
            }
        return lists;
    }
    void Put(const Lists& lists) const {
        for (char d : {'B', 'C'}) {
            fs::remove_all(home.drive(d));
            fs::create_directories(home.drive(d));
        }
        for (const auto& [path, bytes] : lists) home.write(path[0], path.substr(2), bytes);
    }

    // Runs the case in a child killed at call n (0: never). Returns the calls
    // made by a run that was not killed, -1 for one that was, -2 otherwise.
    long RunKilledAt(const Case& c, long n) {
        Put(c.before);
        int report[2];
        if (::pipe(report) != 0) return -2;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            HeadlessReset();
            FreeSectorCounter = FakeFree;
            killAt = n;
            calls = 0;
            SetFileFaultHook(KillAtTheNthCall);
            if (c.keys.empty()) {
                const std::string csv = (home.root() / "in.csv").string();
                const char* argv[] = {"rosterix", "import", csv.c_str(), "--name", "imp"};
                RunCommandLine(5, argv, [](std::string&) { return true; });
            } else {
                HeadlessRecordScreens(false);
                HeadlessSetExhaustedLimit(0);
                test::Push(test::Keys{test::kF1} + c.keys + test::Text("7\r2\r"));
                MainProgram();
            }
            const bool used = HeadlessKeysLeft() == 0;
            const long made = used ? calls : -3;
            (void)::write(report[1], &made, sizeof made);
            ::_exit(0);
        }
        ::close(report[1]);
        long made = -2;
        if (::read(report[0], &made, sizeof made) != sizeof made) made = -2;
        ::close(report[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kKilled) return -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? made : -2;
    }

    void Loop(const Case& c) {
        SCOPED_TRACE(c.function);
        const long total = RunKilledAt(c, 0);
        ASSERT_GT(total, 0) << "the run without a kill";
        const Lists after = Read();
        ASSERT_NE(after, c.before) << "the function wrote nothing";
        for (long n = 1; n <= total; ++n) {
            const long result = RunKilledAt(c, n);
            ASSERT_NE(result, -2) << "the run killed at call " << n << " went wrong";
            const Lists now = Read();
            const bool sound =
                now == c.before || now == after || (!c.alsoSound.empty() && now == c.alsoSound);
            EXPECT_TRUE(sound) << "killed at call " << n << " of " << total
                               << ": neither the lists before nor after";
            if (!sound) return;
        }
    }

    test::TestHome home;
};

TEST_F(KillLoopScenario, EveryListIsOldOrNewWhereverTheProgramDies) {
    const Bytes aa = List("AA", {{"Zed", "York"}, {"Ann", "Leeds"}, {"Yan", "Ely"}});
    const Bytes bb = List("BB", {{"Bob", "Hull"}, {"Cy", "Bath"}});
    const Lists two = {{"B:AA.DOC", aa}, {"B:BB.DOC", bb}};
    const Case cases[] = {
        {"add records", two, Text("2\raa\r\rDi\rDover\r\rEd") + kF10, {}},
        {"create a list", two, Text("1\rnew\r2\r\rname\rtown\r\rCy\rHull\r\rDi") + kF10, {}},
        {"change records",
         two,
         Text("4\r1\raa\r\r") + kF6 + kF10 + Text("Q") + kF10 + Text("6\r"),
         {}},
        {"add fields", two, Text("4\r2\raa\r\r1\rphone\r\r") + kF10 + Text("6\r"), {}},
        {"delete fields", two, Text("4\r3\raa\r\r") + kF4 + kF10 + Text("6\r"), {}},
        {"sort", two, Text("4\r5\raa\r\r") + kF4 + kF10 + kF10 + kF10 + Text("6\r"), {}},
        {"append", two, Text("5\r2\raa\rbb\r\r6\r"), {}},
        {"rename", two, Text("5\r3\raa\rzz\r\r6\r"), {{"B:ZZ.DOC", aa}, {"B:BB.DOC", bb}}},
        {"copy", two, Text("5\r4\raa\rcc\r\r6\r"), {}},
        {"delete", two, Text("5\r5\raa\r\r6\r"), {}},
        {"import", two, {}, {}},
    };
    {
        std::FILE* f = std::fopen((home.root() / "in.csv").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("name,town\nAnn,Leeds\nBob,Hull\n", f);
        std::fclose(f);
    }
    for (const Case& c : cases) Loop(c);
}

} // namespace
} // namespace rx
