// The shadow copy that keeps a file whole until its close commits it: made
// beside the file at the first write, filled with its content, flushed and
// renamed over it at the close, thrown away on an abandon; and the sweep of
// shadows that an earlier run left. Internal to the file service in src/platform.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/files_internal.h"

namespace rx {

// The end of a shadow's name: ".NAME.EXT.<pid>-<slot>.rx-shadow" beside the file.
inline constexpr std::string_view kShadowSuffix = ".rx-shadow";

// A byte range [begin, end) of a file.
struct Extent {
    uint64_t begin, end;
};

// A shadow is filled (it holds the whole content) or deferred: it then holds
// only the ranges written since it was made, and the content is the file's
// first `kept` bytes under those ranges, zeros elsewhere. Its close copies in
// what was not written, so a save that rewrites every record copies nothing.
// Writes that follow one another in a deferred shadow are gathered in memory
// (`pending`, counted in `written`) and reach its file in one call: before
// any other write, cut, completion or commit; reads see them.
struct ShadowCopy {
    Fd fd;                        // the copy that takes the writes
    std::string name;             // a name no search lists
    bool filled = false;          // the shadow holds the file's content
    bool deferred = false;        // the shadow holds only `written` over the file
    std::vector<Extent> written;  // deferred: the ranges written, sorted, apart
    std::vector<uint8_t> pending; // deferred: written at pendingAt, not yet in fd
    uint64_t pendingAt = 0;
    uint64_t kept = 0;          // deferred: the bytes of the file that still count
    bool renamed = false;       // the commit's rename is done
    bool rewriteNeeded = false; // a flush failed: the shadow is written anew first
    bool unconfirmed = false;   // renamed, but the folder could not be flushed
    std::vector<uint8_t> rewrite;
};

// True for a hidden name ending in suffix (".X<suffix>" at least).
bool HasSuffix(std::string_view name, std::string_view suffix);
bool IsShadowName(std::string_view name);

// Creates the empty shadow of fileName in dirFd, named with the open-file slot;
// with keepMode it takes mode. Returns 0 or the errno.
int MakeShadow(ShadowCopy& shadow, int dirFd, const std::string& fileName, int slot, bool keepMode,
               mode_t mode);

// Copies the content of fileFd (-1: no file yet) into the shadow.
Outcome FillShadow(ShadowCopy& shadow, int fileFd);

// Makes a new shadow deferred over a file of size bytes.
void DeferShadow(ShadowCopy& shadow, uint64_t size);
// Writes size bytes at `at` into a deferred shadow; size 0 cuts the content at
// `at` instead.
Outcome WriteDeferred(ShadowCopy& shadow, const uint8_t* data, uint64_t size, uint64_t at);
// Reads size bytes at `at` of a deferred shadow's content (the content being
// length bytes long) into data: the file's bytes under the ranges written.
Outcome ReadDeferred(const ShadowCopy& shadow, int fileFd, uint8_t* data, uint64_t size,
                     uint64_t at, uint64_t length);
// Copies into a deferred shadow the file's bytes it does not hold, and sets its
// length: the shadow is then filled.
Outcome CompleteShadow(ShadowCopy& shadow, int fileFd, uint64_t length);

// Writes the content that a failed flush (or a move) left to write anew, if any.
Outcome WritePendingRewrite(ShadowCopy& shadow);

// Begins the shadow again in dirFd, a drive folder found afresh after the one
// it was made in went away, with the content it holds; written by the next
// WritePendingRewrite. On failure the shadow stays as it was.
Outcome MoveShadow(ShadowCopy& shadow, int dirFd, const std::string& fileName, int slot,
                   bool keepMode, mode_t mode);

// One attempt to commit: flush the shadow, rename it over fileName, flush the
// directory. Each step that is done stays done across retries. Once the
// rename is done the new content is in place: a directory that cannot be
// flushed is tried again a few times, then the commit is done, unconfirmed.
Outcome Commit(ShadowCopy& shadow, int dirFd, const std::string& fileName, FaultKind fault);

// Removes the shadow unless the commit renamed it.
void DiscardShadow(ShadowCopy& shadow, int dirFd);

// Removes the shadows and lock files that a run which ended without closing its
// files left in the drive directory at path, the first time this run uses it. A
// shadow or lock still in use, by this run or another, is locked and stays.
void SweepStaleShadows(const std::string& path, int dirFd);

} // namespace rx
