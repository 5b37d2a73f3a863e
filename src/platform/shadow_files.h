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

struct ShadowCopy {
    Fd fd;                      // the copy that takes the writes
    std::string name;           // a name no search lists
    bool filled = false;        // the shadow holds the file's content
    bool renamed = false;       // the commit's rename is done
    bool rewriteNeeded = false; // a flush failed: the shadow is written anew first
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

// One attempt to commit: flush the shadow, rename it over fileName, flush the
// directory. Each step that is done stays done across retries.
Outcome Commit(ShadowCopy& shadow, int dirFd, const std::string& fileName, FaultKind fault);

// Removes the shadow unless the commit renamed it.
void DiscardShadow(ShadowCopy& shadow, int dirFd);

// Removes the shadows and lock files that a run which ended without closing its
// files left in the drive directory at path, the first time this run uses it. A
// shadow or lock still in use, by this run or another, is locked and stays.
void SweepStaleShadows(const std::string& path, int dirFd);

} // namespace rx
