// InstallRecordBrowser, BrowseRecords and DiscardListWrites.
#include "lists/list_browse.h"

#include "lists/list_name_dialogue.h"
#include "platform/fcb.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

namespace {

// Null until a form is installed; a later install replaces the earlier one.
RecordBrowser installedBrowser = nullptr;

} // namespace

void InstallRecordBrowser(RecordBrowser browser) {
    installedBrowser = browser;
}

void BrowseRecords(Status& status, SaveRule save) {
    if (installedBrowser == nullptr) {
        status = Status::Cancelled;
        return;
    }
    installedBrowser(status, save);
}

bool DiscardListWrites() {
    // Abandoning rather than closing is what drops the unclosed writes, so this must come before
    // the reopen.
    FcbAbandon(ListFcb);
    ListChanged = 0;
    FileStatus opened = FileStatus::Failed;
    FcbOpen(ListFcb, opened);
    if (opened != FileStatus::Ok) return false;
    // The reopened block again gets record size 512 and random record 2, the first after the
    // header.
    PrepareListFcb(ListFcb);
    return true;
}

} // namespace rx
