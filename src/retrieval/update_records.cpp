// UpdateRecords.
#include "retrieval/update_records.h"

#include "config/help.h"
#include "lists/list_browse.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/file_routines.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

void UpdateRecords(Status& status) {
    for (;;) {
        status = Status::CarryOn;
        OpenList(kUpdateRecordsOptions, status, 23, 19);
        if (status == Status::Cancelled) {
            status = Status::Finished;
            return;
        }
        PutHeaderDate(HeaderOffset::Updated);

        for (;;) {
            HelpContext = HelpTopic::UpdateFields;
            PickedFields picked{};
            PickFields(NameMap, kUpdateRecordsPick, picked, status);
            if (status == Status::Cancelled) break; // back to the list name

            // The picked fields have input mode Stop: only they are stops of
            // the record form.
            ClearScreen();
            ShowCatalogueText(23);
            CurrentRecord = 1;
            StartRecordCache();
            status = Status::CarryOn;
            DataDriveFree();
            BrowseRecords(status, SaveRule::WhenChanged);
            if (status != Status::Cancelled) {
                CloseList();
                ClearFieldList(NameMap);
                status = Status::Finished;
                return;
            }
            // Esc in the browse: nothing of it is saved, whatever the cache
            // already wrote; back to the fields.
            if (!DiscardListWrites()) {
                ClearFieldList(NameMap);
                return;
            }
            PutHeaderDate(HeaderOffset::Updated);
        }
    }
}

} // namespace rx
