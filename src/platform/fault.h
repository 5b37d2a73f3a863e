// A seam for tests: every operating-system call of the file layer first asks this
// hook whether it is to fail, and how. The program never installs one.
#pragma once

namespace rx {

// FolderFlush: only the flush of a folder after a commit's rename fails (as
// EIO does); every other call takes it as None.
enum class FaultKind { None, NotReady, WriteProtected, DiskFull, FolderFlush };

using FileFaultHook = FaultKind (*)();
void SetFileFaultHook(FileFaultHook hook);
// Asked by the file layer once per attempt of every file, drive or free-space call.
FaultKind NextFileFault();

} // namespace rx
