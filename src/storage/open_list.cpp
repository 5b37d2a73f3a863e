// OpenList and the open list's file control block.
#include "storage/open_list.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "startup/main_program.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"

namespace rx {

Fcb ListFcb;

namespace {

constexpr uint8_t kListNameTopic = 7;

void HideCursor() {
    SetCursor(25, 1);
}

} // namespace

void OpenList(const ListOpenOptions& options, Status& status, uint8_t textA, uint8_t textB) {
    HelpContext = kListNameTopic;
    ClearScreen();
    ShowCatalogueText(textA);
    ShowCatalogueText(textB);
    ListNameDialogue(options, status);
    if (status == Status::Cancelled) return;

    ClearScreen();
    if (options.openExisting) {
        ShowCatalogueText(61);
        HideCursor();
        RefreshScreen(); // the working screen is seen while the names are read
        // The header read below brings the name stored in the file; the list
        // keeps the name it was opened by, which is the file's own.
        ListName opened;
        std::copy_n(ListHeader.b.begin() + HeaderOffset::ListName, opened.size(), opened.begin());
        LoadFieldNames(status);
        if (status == Status::Cancelled) {
            ClearFieldList(NameMap);
            // The dialogue left the files open; they were only read.
            FcbAbandon(ListFcb);
            FcbAbandon(SecondListFcb);
            return;
        }
        std::copy(opened.begin(), opened.end(), ListHeader.b.begin() + HeaderOffset::ListName);
    }
    if (options.create) {
        HideCursor();
        ClearScreen();
        ShowCatalogueText(63);
        RefreshScreen();
        FileStatus created = FileStatus::Failed;
        FcbCreate(ListFcb, created);
        if (created != FileStatus::Ok) {
            status = Status::Cancelled;
            return;
        }
        PrepareListFcb(ListFcb);
        if (options.resetNames) ResetFieldList(NameMap, NumberFieldValue, kNameCapacity);
    }
}

} // namespace rx
