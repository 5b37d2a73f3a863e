// The file-fault seam: the hook a test installs, asked before every attempt of a
// file, free-space or transfer call. The program installs none.
#include "platform/fault.h"

namespace rx {

namespace {
FileFaultHook faultHook = nullptr;
} // namespace

void SetFileFaultHook(FileFaultHook hook) {
    faultHook = hook;
}

FaultKind NextFileFault() {
    return faultHook != nullptr ? faultHook() : FaultKind::None;
}

} // namespace rx
