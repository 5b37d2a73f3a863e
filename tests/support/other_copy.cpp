// A second copy of the program in a child process.
#include "support/other_copy.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fcb.h"
#include "platform/file_routines.h"

namespace rx::test {

OtherCopy::OtherCopy(char drive, const char* name, bool create) {
    // Both pipes must exist before the fork so that parent and child share them. If one fails,
    // pid_ stays -1 and held_ false, and End and Kill do nothing.
    if (::pipe(ready_) != 0 || ::pipe(end_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        Fcb fcb;
        MakeFcb(fcb, drive, name, "DOC");
        FileStatus status = FileStatus::Failed;
        if (create)
            FcbCreate(fcb, status);
        else
            FcbOpen(fcb, status);
        const char answer = status == FileStatus::Ok ? 'y' : 'n';
        (void)!::write(ready_[1], &answer, 1);
        char how = 0;
        (void)!::read(end_[0], &how, 1);
        // One record of four bytes at record 0 puts "MINE" in bytes 0 to 3 of the list.
        if (how == 'c') {
            fcb.setRecordSize(4);
            fcb.setRandomRecord(0);
            BlockWrite(fcb, reinterpret_cast<const uint8_t*>("MINE"), 1);
            FcbClose(fcb, status);
        }
        ::_exit(0);
    }
    char answer = 0;
    // Blocks until the child has tried the list and sent its one-byte answer, so held() is settled
    // when the constructor returns.
    if (pid_ > 0 && ::read(ready_[0], &answer, 1) == 1) held_ = answer == 'y';
}

OtherCopy::~OtherCopy() {
    // The child waits on the end pipe, so it is told to end and reaped before the pipes are
    // closed. After an earlier End or Kill this call does nothing.
    End('x');
    for (int fd : {ready_[0], ready_[1], end_[0], end_[1]})
        if (fd >= 0) ::close(fd);
}

void OtherCopy::End(char how) {
    if (pid_ <= 0) return;
    (void)!::write(end_[1], &how, 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void OtherCopy::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Marks the child as reaped, so that a later End, Kill or destructor cannot signal or wait for
    // a process number the system may have reused.
    pid_ = -1;
}

} // namespace rx::test
