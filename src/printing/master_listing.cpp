// PrintMasterListing with its page heading and record block.
#include "printing/master_listing.h"

#include <string_view>

#include "config/settings.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "platform/fcb.h"
#include "printing/printer_control.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"

namespace rx {

namespace {

constexpr int kPageLines = 66;
constexpr int kLastBlockLine = 58; // a page takes no record block reaching this line

// The counters of one listing.
struct Pages {
    int page = 0;
    // The 1-based line on which the next output lands: 1 after the eject, 7 after the six line
    // ends of the heading.
    int linesOnPage = 0;
};

// The eject comes first, so page 1 is preceded by one as well.
void PrintPageHeading(Pages& pages) {
    SendPageEject();
    pages.page += 1;
    pages.linesOnPage = 1;
    LineEnd();
    pages.linesOnPage += 1;
    SendBlanks(5);
    SendText("Master Listing Of ");
    SendListName();
    SendBlanks(39);
    SendText("Page # ");
    SendNumber(pages.page);
    for (int i = 0; i < 5; ++i) LineEnd();
    pages.linesOnPage += 5;
}

// Sends n + 4 line ends, a sum the caller adds to linesOnPage, so the two must change together.
// Entry k of NameMap labels entry k of LoadBuf.
void PrintRecordBlock(int r, int n) {
    SendBlanks(5);
    SendText("Record # ");
    SendNumber(r);
    LineEnd();
    LineEnd();
    for (int k = 1; k <= n; ++k) {
        SendBlanks(10);
        const std::string_view name = NameMap.entry(k).value.view();
        SendText(name.substr(0, 8));
        SendBlanks(1);
        SendText(LoadBuf.entry(k).value.view());
        LineEnd();
    }
    LineEnd();
    LineEnd();
}

// Pads every field name with blanks to 8 characters, in place.
void PadFieldNames() {
    for (int k = 1; k <= NameMap.count; ++k) {
        EditText& name = NameMap.entry(k).value;
        while (name.len < 8) name.push(' ');
    }
}

} // namespace

void PrintMasterListing(Status& status) {
    for (;;) {
        OpenList(kPrintMasterListingOptions, status, 48, 68);
        if (status == Status::Cancelled) return;
        ClearScreen();
        HideCursor();
        Status outcome = Status::CarryOn;
        EnsurePrinterReady(outcome);
        if (outcome != Status::Cancelled) break;
    }
    ShowCatalogueText(97);
    RefreshScreen();

    SendSequence(1);
    SendSequence(2);
    SendSequence(5);
    // Line ends leave out sequence 8 from now on, until the printer is read again.
    PrinterDefinition.lineEndFlag = 1;
    SendSequence(7);
    SendSequence(9);
    // A print changes no record; the header is written only where it puts the
    // list's name or banner right, never over a damaged list.
    WriteChangedListHeader();

    CurrentRecord = 1;
    StartRecordCache();
    Pages pages;
    PrintPageHeading(pages);
    PadFieldNames();
    const int records = ListHeader.RecordCount();
    for (int r = 1; r <= records; ++r) {
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(LoadBuf);
        const int n = LoadBuf.count;
        PrintRecordBlock(r, n);
        pages.linesOnPage += n + 4;
        if (pages.linesOnPage % kPageLines + n >= kLastBlockLine) PrintPageHeading(pages);
    }

    LineEnd();
    LineEnd();
    SendText("End Listing of ");
    SendListName();
    SendBlanks(2);
    SendStars(4);
    SendPageEject();

    FileStatus closed = FileStatus::Ok;
    FcbClose(ListFcb, closed);
    ClearFieldList(NameMap);
    ClearFieldList(LoadBuf);
    ClearFieldList(SaveBuf);
    FlushPrinter();
    EndPrintJob();
}

} // namespace rx
