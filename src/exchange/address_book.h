// Lists as address books: every record a vCard, in one .vcf file or as a
// folder of cards (a vdir, one UID.vcf per record) that a sync tool keeps in
// step with a CardDAV server; and lists made from such cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/list_exchange.h"
#include "exchange/vcard_mapping.h"

namespace rx {

struct CardExportRequest {
    std::string listName;
    char drive = 'B';
    std::vector<FieldMapping> mapping = DefaultVcardMapping();
};

// Every record as a vCard 3.0, in record order, each with the UID the side
// file keeps for it (new UIDs are added to the side file).
bool ExportVcards(const CardExportRequest& request, std::string& text, std::string& error);

struct VdirExportResult {
    int written = 0;   // cards written, new or changed
    int unchanged = 0; // cards whose file already held the record
    int removed = 0;   // cards of records no longer in the list
    int foreign = 0;   // cards in the folder the list has never had (not yet imported)
};

// One card file per record in folder dir (made if missing). A file that
// already holds its record is left untouched; a card of a record deleted from
// the list is removed; cards the list has never had are kept.
bool ExportVdir(const CardExportRequest& request, const std::string& dir, VdirExportResult& result,
                std::string& error);

// A new list (request.listName) from the cards of a .vcf text, in file order,
// mapped back through mapping. Whole or not at all: a limit is refused with
// the card and the property named. The cards' UIDs go to the side file.
bool ImportVcards(const ImportRequest& request, const std::vector<FieldMapping>& mapping,
                  std::string_view text, ImportResult& result, std::string& error);

// A list from the folder of cards dir: its records in the order the side file
// keeps, cards new to the list after them in the order of their names (FN). Conflict copies
// that file-sync tools leave are not read; their names go to skipped.
bool ImportVdir(const ImportRequest& request, const std::vector<FieldMapping>& mapping,
                const std::string& dir, ImportResult& result, std::vector<std::string>& skipped,
                std::string& error);

// Whether a file name is one that file-sync tools give a conflict copy.
bool IsConflictCopy(std::string_view fileName);

} // namespace rx
