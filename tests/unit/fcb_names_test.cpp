// Names as control blocks hold them: found in any case, refused when no disk
// name could hold them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/files_internal.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/sha256.h"
#include "support/files_fixture.h"
#include "support/other_copy.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using namespace test;

// ---- Names ----

TEST_F(FilesTest, OpenFindsAnExistingFileInAnyCasePreferringUpperCase) {
    WriteFile(B() / "aa.doc", Pattern(10, 1));
    WriteFile(B() / "Bb.Doc", Pattern(20, 2));
    WriteFile(B() / "cc.doc", Pattern(30, 3));
    WriteFile(B() / "CC.DOC", Pattern(40, 4));
    const struct {
        const char* name;
        const char* ext;
        Bytes content;
    } cases[] = {
        {"AA", "DOC", Pattern(10, 1)}, {"aa", "doc", Pattern(10, 1)}, {"BB", "DOC", Pattern(20, 2)},
        {"CC", "DOC", Pattern(40, 4)}, {"cc", "Doc", Pattern(40, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.ext);
        Fcb fcb = Named('B', c.name, c.ext);
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        EXPECT_EQ(fcb.b[0], 2);
        EXPECT_EQ(fcb.recordSize(), 128);
        EXPECT_EQ(fcb.fileSize(), c.content.size());
        EXPECT_EQ(fcb.b[12] | fcb.b[13], 0);
        Bytes got(c.content.size(), 0xEE);
        ReadBytesAt(fcb, got.data(), 0, static_cast<uint16_t>(got.size()));
        EXPECT_EQ(got, c.content);
        EXPECT_EQ(Close(fcb), FileStatus::Ok);
    }
    Fcb missing = Named('B', "ZZ", "DOC");
    EXPECT_EQ(Open(missing), FileStatus::Failed);
    EXPECT_EQ(dialogue.calls, 0);
}

TEST_F(FilesTest, RefusedNamesFailWithoutTouchingAFile) {
    const std::string_view refused[] = {
        "A B     DOC", // a blank inside the name
        "AB      D C", // a blank inside the extension
        "A/B     DOC", // path separators
        "A\\B     DOC",
        ".PROFILE   ", // would start with a dot
        "        DOC", // no name
        "A.B     DOC", // a dot inside a field
        "A?      DOC", // a wildcard where none is allowed
        "\x01"
        "BAD    DOC", // outside printable ASCII
        "\xE9T\xE9     DOC",
    };
    for (std::string_view name : refused) {
        SCOPED_TRACE(std::string(name));
        Fcb open = Raw(2, name);
        EXPECT_EQ(Open(open), FileStatus::Failed);
        Fcb create = Raw(2, name);
        EXPECT_EQ(Create(create), FileStatus::Failed);
    }
    Fcb noDrive = Raw(12, "LIST    DOC");
    EXPECT_EQ(Create(noDrive), FileStatus::Failed);
    EXPECT_TRUE(DirectoryNames(B()).empty());
    EXPECT_EQ(dialogue.calls, 0);
}

} // namespace
} // namespace rx
