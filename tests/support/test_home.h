// A temporary home for one test: drive A holds the built ROSTERIX.SYS,
// ROSTERIX.TXT and ROSTERIX.HLP, drive B is empty, and the headless console is
// reset. Everything is removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rx::test {

class TestHome {
  public:
    explicit TestHome(bool withDataFiles = true);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path drive(char letter) const { return root_ / std::string(1, letter); }

    std::vector<uint8_t> read(char drive, const std::string& name) const;
    void write(char drive, const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::filesystem::path root_;
};

// The bytes of a file built from data/ (ROSTERIX.TXT and so on).
std::vector<uint8_t> BuiltFile(const std::string& name);

// Runs the start-up steps up to and including the catalogue load, as the
// program does; returns false when one of them failed.
bool StartUp();

} // namespace rx::test
