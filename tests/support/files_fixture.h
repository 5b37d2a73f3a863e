// What the tests of the file, drive and critical-error layer share: a scripted
// critical-error dialogue, environment variables set for a scope, files and
// control blocks made and read, and FilesTest, a temporary home with drives A
// and B.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/home.h"

namespace rx::test {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// ---- The scripted critical-error dialogue ----

struct DialogueScript {
    int calls = 0;
    std::deque<CriticalAnswer> answers;                // taken first, one per call
    CriticalAnswer otherwise = CriticalAnswer::GiveUp; // when the queue is empty
    bool abandonWhenGuarded = false;                   // in a transfer, answer Abandon
    std::function<void()> onCall;                      // e.g. cures the cause
    // One entry is added to each per call, so the same index in both describes the same call.
    std::vector<uint16_t> pendingSeen, guardedSeen;
};
// An inline variable is one object shared by every source file that includes this header.
// FilesTest replaces it with a fresh script before each test, so no counts or answers carry over.
inline DialogueScript dialogue;

// The two codes are recorded before onCall runs, so they show the state on entry even if onCall
// changes it. The answer is chosen after onCall, which may therefore still alter the script. With
// answers {X} and no guarded abandon, the first call returns X and the second returns otherwise.
inline CriticalAnswer ScriptedDialogue() {
    ++dialogue.calls;
    dialogue.pendingSeen.push_back(CriticalPendingCode);
    dialogue.guardedSeen.push_back(CriticalGuardedFlag);
    if (dialogue.onCall) dialogue.onCall();
    // This comes before the queue is looked at, so a guarded call uses up no queued answer.
    if (dialogue.abandonWhenGuarded && CriticalGuardedFlag != 0) return CriticalAnswer::Abandon;
    if (!dialogue.answers.empty()) {
        const CriticalAnswer answer = dialogue.answers.front();
        dialogue.answers.pop_front();
        return answer;
    }
    return dialogue.otherwise;
}

// ---- Environment ----

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    // A null value clears the variable, while an empty string sets it to empty. The old value is
    // copied first because setenv or unsetenv may invalidate the pointer getenv returned.
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            saved_ = old;
            had_ = true;
        }
        if (value != nullptr) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~ScopedEnv() {
        // had_ tells a variable that was set but empty from one that was not set; saved_ is empty
        // in both cases.
        if (had_) {
            ::setenv(name_.c_str(), saved_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time when it is destroyed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_, saved_;
    bool had_ = false;
};

inline fs::path MakeTempDirectory() {
    std::random_device random;
    for (;;) {
        const fs::path path =
            fs::temp_directory_path() / ("rosterix-files-" + std::to_string(random()));
        // create_directory returns false when the directory already exists, so a name in use leads
        // to another draw. Other failures throw and end the loop.
        if (fs::create_directory(path)) return path;
    }
}

inline Bytes Pattern(std::size_t size, uint8_t seed) {
    Bytes bytes(size);
    // The i >> 8 term makes successive 256-byte stretches differ, since i * 7 alone repeats every
    // 256 bytes. With seed 1, byte 0 is 1, byte 1 is 8 and byte 256 is 2.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty result, just as an empty file does.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> DirectoryNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // directory_iterator gives no fixed order, so sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

inline bool HasShadow(const fs::path& dir) {
    for (const std::string& name : DirectoryNames(dir)) {
        if (name.ends_with(".rx-shadow")) return true;
    }
    return false;
}

inline Fcb Named(char drive, std::string_view name, std::string_view ext) {
    Fcb fcb;
    MakeFcb(fcb, drive, name, ext);
    return fcb;
}

// A control block whose 11 name bytes are given as they are (asserted 11 long).
inline Fcb Raw(uint8_t drive, std::string_view nameAndExt) {
    // EXPECT does not stop the function: a short name is filled with spaces below, and characters
    // past the eleventh are ignored.
    EXPECT_EQ(nameAndExt.size(), 11u) << nameAndExt;
    Fcb fcb;
    fcb.b[0] = drive;
    for (std::size_t i = 0; i < 11; ++i)
        fcb.b[1 + i] = i < nameAndExt.size() ? static_cast<uint8_t>(nameAndExt[i]) : ' ';
    return fcb;
}

// Like the three wrappers after it, this turns the status output into a return value. The block is
// taken by reference, so what the call changes in it stays with the caller.
inline FileStatus Open(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbOpen(fcb, status);
    return status;
}
inline FileStatus Create(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbCreate(fcb, status);
    return status;
}
inline FileStatus Close(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbClose(fcb, status);
    return status;
}
inline FileStatus Delete(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbDelete(fcb, status);
    return status;
}

// Names delivered by a search for the pattern, in order ("NAME.EXT").
inline std::vector<std::string> SearchNames(char drive, std::string_view name, std::string_view ext,
                                            FileStatus* firstStatus = nullptr) {
    std::vector<std::string> found;
    Fcb fcb = Named(drive, name, ext);
    SearchEntry entry{};
    FileStatus status = FileStatus::Ok;
    FcbSearchFirst(fcb, entry, status);
    // Stored before the loop overwrites status, so a caller can see why a search found nothing.
    if (firstStatus != nullptr) *firstStatus = status;
    while (status == FileStatus::Ok) {
        std::string text(entry.begin() + 1, entry.begin() + 9);
        // For "AA" and six spaces the last non-space is at 1, so erasing starts at 2. If all are
        // spaces, npos + 1 wraps to 0 and the text becomes empty.
        text.erase(text.find_last_not_of(' ') + 1);
        std::string extension(entry.begin() + 9, entry.begin() + 12);
        extension.erase(extension.find_last_not_of(' ') + 1);
        found.push_back(extension.empty() ? text : text + "." + extension);
        // The same block and entry serve the whole search; the first status other than Ok ends it.
        FcbSearchNext(fcb, entry, status);
    }
    return found;
}

// A temporary home with drives A and B, no drive variables and the scripted
// dialogue installed; everything is undone afterwards.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        dialogue = DialogueScript{};
        InstallCriticalErrorHandler(ScriptedDialogue);
        // The variables are cleared before the home is set, and each object remembers the value to
        // put back. They are held by pointer because ScopedEnv can be neither copied nor moved.
        for (char letter = 'A'; letter <= 'K'; ++letter)
            drives_.push_back(
                std::make_unique<ScopedEnv>(std::string("ROSTERIX_DRIVE_") + letter, nullptr));
        home_ = MakeTempDirectory();
        SetHomeDirectory(home_.string());
        // A() and B() are built from home_, so it must be assigned first.
        fs::create_directory(A());
        fs::create_directory(B());
    }
    void TearDown() override {
        InstallCriticalErrorHandler(nullptr);
        HeadlessReset();
        // Destroying these objects restores the drive variables.
        drives_.clear();
        fs::remove_all(home_);
    }

    fs::path A() const { return home_ / "A"; }
    fs::path B() const { return home_ / "B"; }
    void ClearB() {
        fs::remove_all(B());
        fs::create_directory(B());
    }

    fs::path home_;
    std::vector<std::unique_ptr<ScopedEnv>> drives_;
};

} // namespace rx::test
