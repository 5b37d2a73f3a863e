// ReadThrough.
#include "platform/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace rx {
namespace {

// A piece: more than a list of 256 records of 512 bytes and its header.
constexpr uint64_t kPiece = 160 * 1024;

// size bytes at `at` of fd, as many as there are; got tells how many. A short
// read that reaches `end`, the file's size when it was opened, is taken as
// the end: no read is made to be told so.
Outcome ReadPlain(int fd, uint8_t* data, uint64_t size, uint64_t at, uint64_t& got,
                  uint64_t end = UINT64_MAX) {
    got = 0;
    while (got < size) {
        const uint64_t asked = Chunk(size - got);
        const ssize_t n = ::pread(fd, data + got, asked, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadError(errno);
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
        if (static_cast<uint64_t>(n) < asked && at + got >= end) break;
    }
    return Done();
}

// The piece: its bytes from `at`, `ended` when they reach the file's end.
struct Piece {
    std::array<uint8_t, kPiece> bytes;
    uint64_t length = 0;
    uint64_t at = 0;
    bool ended = false;
    uint64_t number = 0; // which file's piece, as its ReadAhead names it
    uint64_t last = 0;   // the last number given
};
Piece piece;

bool Holds(const ReadAhead& ahead, uint64_t size, uint64_t at) {
    const uint64_t end = piece.at + piece.length;
    return ahead.piece != 0 && ahead.piece == piece.number && at >= piece.at && at <= end &&
           (at + size <= end || piece.ended);
}

} // namespace

Outcome ReadThrough(ReadAhead* ahead, int fd, uint8_t* data, uint64_t size, uint64_t at,
                    uint64_t end, uint64_t& got) {
    if (ahead == nullptr || size > kPiece) return ReadPlain(fd, data, size, at, got);
    if (!Holds(*ahead, size, at)) {
        ahead->piece = piece.number = 0;
        // From a multiple of the piece's size: a list is read whole at once.
        const uint64_t from = at - at % kPiece;
        if (at + size > from + kPiece) return ReadPlain(fd, data, size, at, got);
        uint64_t read = 0;
        // A fault past what was asked for is none of this read's business.
        if (!IsDone(ReadPlain(fd, piece.bytes.data(), kPiece, from, read, end)))
            return ReadPlain(fd, data, size, at, got);
        piece.length = read;
        piece.at = from;
        piece.ended = read < kPiece;
        ahead->piece = piece.number = ++piece.last;
    }
    got = std::min(size, piece.at + piece.length - std::min(at, piece.at + piece.length));
    std::memcpy(data, piece.bytes.data() + (at - piece.at), got);
    return Done();
}

} // namespace rx
