// Another copy of the program, for tests of what one copy may do while another
// has a list: a child process that opens (or creates) a list through the file
// layer and holds it until told to end, or is killed.
#pragma once

#include <sys/types.h>

namespace rx::test {

class OtherCopy {
  public:
    OtherCopy(char drive, const char* name, bool create);
    ~OtherCopy();
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // True when the child has the list.
    bool held() const { return held_; }
    // Lets the child end: 'c' writes "MINE" into the list and closes it, which
    // commits; any other character ends it without closing.
    void End(char how);
    // Ends the child as a crash would.
    void Kill();

  private:
    int ready_[2] = {-1, -1}, end_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

} // namespace rx::test
