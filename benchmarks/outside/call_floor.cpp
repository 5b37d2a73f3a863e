// The fewest system calls that do the file work of each operation on a list,
// and the screens an operation shows drawn by ncurses alone: the floors that
// benchmarks/outside/syscalls.py counts (strace) beside the program's calls.
//
//     rosterix_call_floor none                   nothing (the process alone)
//     rosterix_call_floor read LIST              the list read whole (a browse)
//     rosterix_call_floor save LIST              read, then saved durably (a change,
//                                                a sort, records added)
//     rosterix_call_floor print LIST PRINTER     read, its listing appended to the printer
//     rosterix_call_floor copy LIST NEW          read, written durably under a new name
//     rosterix_call_floor rename LIST NEW        the name in the header written in place
//                                                and flushed, the file renamed, the folder flushed
//     rosterix_call_floor import CSV NEW         the text read, the list written durably
//     rosterix_call_floor export LIST            read, its text to standard output
//     rosterix_call_floor screens FILE           each screen of FILE drawn after a key
//
// A durable write is what the program's save does: a shadow file beside the
// list written in one call, flushed, renamed over the list, and the folder
// flushed. The bytes written are the ones read: the floors count calls, not
// work on records.
#include <curses.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// open, fstat, one read of the whole file, close.
std::vector<char> ReadWhole(const std::string& path) {
    std::vector<char> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        if (::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    ::close(fd);
    return bytes;
}

bool FlushFolder(const std::string& path) {
    const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool flushed = ::fsync(dir) == 0;
    ::close(dir);
    return flushed;
}

// The shadow written, flushed and renamed over path, then the folder flushed.
bool WriteDurably(const std::string& path, const std::vector<char>& bytes) {
    const std::string shadow = Folder(path) + "/.floor-shadow";
    const int fd = ::open(shadow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool done = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    done = ::fsync(fd) == 0 && done;
    ::close(fd);
    return done && ::rename(shadow.c_str(), path.c_str()) == 0 && FlushFolder(path);
}

bool Append(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool done = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return done;
}

// The list's name sits in its header: written in place and flushed, then the
// file renamed (never over another) and the folder flushed.
bool Rename(const std::string& from, const std::string& to) {
    const int fd = ::open(from.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char name[8] = {};
    std::memcpy(name, "RENAMED ", sizeof name);
    bool done = ::pwrite(fd, name, sizeof name, 0) == static_cast<ssize_t>(sizeof name);
    done = ::fsync(fd) == 0 && done;
    ::close(fd);
    return done &&
           ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 &&
           FlushFolder(to);
}

// A screen of the file: 25 x 80 cells, each a code point (4 bytes), a colour
// before and behind (2 bytes each, -1 for the terminal's own) and attributes
// (1 byte: bold, underline, blink, reverse); then the cursor's row, column
// and visibility (1 byte each).
struct Cell {
    wchar_t text;
    short fg, bg;
    uint8_t attributes;
};
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr std::size_t kScreenBytes = kRows * kColumns * 9 + 3;

int32_t Get32(const unsigned char* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
short Get16(const unsigned char* p) {
    return static_cast<short>(p[0] | p[1] << 8);
}

int PairOf(short fg, short bg) {
    static std::map<std::pair<short, short>, int> pairs;
    const auto found = pairs.find({fg, bg});
    if (found != pairs.end()) return found->second;
    const int pair = static_cast<int>(pairs.size()) + 1;
    init_extended_pair(pair, fg, bg);
    pairs[{fg, bg}] = pair;
    return pair;
}

void Draw(const unsigned char* screen) {
    cchar_t row[kColumns];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const unsigned char* cell = screen + (r * kColumns + c) * 9;
            const wchar_t text[2] = {static_cast<wchar_t>(Get32(cell)), 0};
            const uint8_t a = cell[8];
            attr_t attributes = A_NORMAL;
            if (a & 1) attributes |= A_BOLD;
            if (a & 2) attributes |= A_UNDERLINE;
            if (a & 4) attributes |= A_BLINK;
            if (a & 8) attributes |= A_REVERSE;
            const int pair = PairOf(Get16(cell + 4), Get16(cell + 6));
            setcchar(&row[c], text, attributes, static_cast<short>(pair), &pair);
        }
        mvwadd_wchnstr(stdscr, r, 0, row, kColumns);
    }
    const unsigned char* cursor = screen + kRows * kColumns * 9;
    curs_set(cursor[2] ? 1 : 0);
    wmove(stdscr, cursor[0], cursor[1]);
    wnoutrefresh(stdscr);
    doupdate();
}

// The first screen shown at once, then after each key the next one.
int Screens(const std::string& path) {
    const std::vector<char> bytes = ReadWhole(path);
    const std::size_t count = bytes.size() / kScreenBytes;
    if (count == 0) return 1;
    std::setlocale(LC_ALL, "");
    newterm(nullptr, stdout, stdin);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(50);
    start_color();
    use_default_colors();
    const auto* screens = reinterpret_cast<const unsigned char*>(bytes.data());
    Draw(screens);
    for (std::size_t k = 1; k < count; ++k) {
        wint_t key = 0;
        wget_wch(stdscr, &key);
        Draw(screens + k * kScreenBytes);
    }
    wint_t key = 0;
    wget_wch(stdscr, &key);
    endwin();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "none";
    const std::string first = argc > 2 ? argv[2] : "";
    const std::string second = argc > 3 ? argv[3] : "";
    bool done = true;
    if (mode == "none") {
    } else if (mode == "read") {
        done = !ReadWhole(first).empty();
    } else if (mode == "save") {
        done = WriteDurably(first, ReadWhole(first));
    } else if (mode == "print") {
        done = Append(second, ReadWhole(first));
    } else if (mode == "copy" || mode == "import") {
        done = WriteDurably(second, ReadWhole(first));
    } else if (mode == "rename") {
        done = Rename(first, second);
    } else if (mode == "export") {
        const std::vector<char> bytes = ReadWhole(first);
        done = ::write(STDOUT_FILENO, bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size());
    } else if (mode == "screens") {
        return Screens(first);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    return done ? 0 : 1;
}
