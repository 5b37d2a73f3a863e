// Temporary homes for tests.
#include "support/test_home.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/critical_error.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/memory.h"
#include "screen/catalogue.h"
#include "startup/initialise.h"

namespace rx::test {

namespace fs = std::filesystem;

std::vector<uint8_t> BuiltFile(const std::string& name) {
    // A file that cannot be opened gives an empty vector, not an error, so callers that need
    // content have to check the size.
    std::ifstream in(fs::path(ROSTERIX_DATA_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TestHome::TestHome(bool withDataFiles) {
    // mkdtemp replaces the XXXXXX in place, so it needs a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "rosterix-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    // When no unique folder can be made, a fixed name under the temporary folder is used; the
    // destructor removes that one too.
    root_ = made != nullptr ? fs::path(made) : fs::temp_directory_path() / "rosterix-test";
    fs::create_directories(root_ / "A");
    fs::create_directories(root_ / "B");
    if (withDataFiles)
        for (const char* n : {"ROSTERIX.SYS", "ROSTERIX.TXT", "ROSTERIX.HLP"})
            write('A', n, BuiltFile(n));
    SetHomeDirectory(root_.string());
    SetMachineMemoryKb(kDefaultMachineMemoryKb);
    HeadlessReset();
    InstallCriticalErrorHandler();
    ClearCriticalError();
}

TestHome::~TestHome() {
    // The error_code overload reports failure without throwing, which matters in a destructor: an
    // exception leaving it would end the test program.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::vector<uint8_t> TestHome::read(char drive, const std::string& name) const {
    // The parameter hides the method of the same name, hence this->. A missing file reads as
    // empty, just like one of zero length.
    std::ifstream in(this->drive(drive) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TestHome::write(char drive, const std::string& name, const std::vector<uint8_t>& bytes) const {
    // Replaces the whole file; an empty vector leaves a file of zero length, which is not the same
    // as a missing one.
    std::ofstream out(this->drive(drive) / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool StartUp() {
    DetectScreen();
    // The && keeps the order and stops at the first failure: the catalogue is not loaded unless
    // the system initialised.
    return InitialiseSystem() && LoadCatalogue();
}

} // namespace rx::test
