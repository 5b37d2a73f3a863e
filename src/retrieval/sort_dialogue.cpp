// SortDialogue: Esc goes back one step, from the words to the directions, the
// directions to the keys, the keys to the list-name form and from there to the
// maintenance menu.
#include "retrieval/sort_dialogue.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "config/help.h"
#include "lists/field_picker.h"
#include "lists/list_name_dialogue.h"
#include "lists/open_list.h"
#include "platform/console.h"
#include "retrieval/sort.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "storage/field_list.h"
#include "storage/record_cache.h"

namespace rx {

namespace {

// Up to three keys, in order, a field more than once if wanted; the maximum is
// shown in block 13.
constexpr PickOptions kSortKeysPick{
    .blockA = 25,
    .blockB = 13,
    .showOrder = true,
    .maxPicks = kMaxSortKeys,
    .showMax = true,
    .allowRepeat = true,
};
// A picked key sorts descending: mark 19h, ascending 18h. At most one pick per
// key (maxPicks is set to the number of keys).
constexpr PickOptions kSortDirectionsPick{
    .blockA = 25,
    .blockB = 47,
    .markOff = 0x18,
    .markOn = 0x19,
};
// The word of each key: counted from the left, mark 10h, or from the right, 11h.
constexpr PickOptions kSortWordsPick{
    .blockA = 25,
    .blockB = 66,
    .wordMode = true,
    .markOff = 0x10,
    .markOn = 0x11,
};

int PickCount(const PickedFields& picked) {
    return static_cast<int>(std::find(picked.begin(), picked.end(), uint16_t{0}) - picked.begin());
}

enum class Step { ListName, Keys, Directions, Words, Sort };

} // namespace

void SortDialogue(Status& status) {
    PickedFields keys{};
    std::array<uint16_t, kMaxSortKeys> desc{};
    int nkeys = 0;
    Step step = Step::ListName;
    while (step != Step::Sort) {
        switch (step) {
        case Step::ListName:
            ClearScreen();
            status = Status::CarryOn;
            OpenList(kSortDialogueOptions, status, 25, 19);
            if (status == Status::Cancelled) return;
            step = Step::Keys;
            break;
        case Step::Keys:
            HelpContext = HelpTopic::SortKeys;
            ClearScreen();
            PickFields(NameMap, kSortKeysPick, keys, status);
            if (status == Status::Cancelled) {
                step = Step::ListName;
                break;
            }
            nkeys = PickCount(keys); // none: the keys are asked for again
            if (nkeys > 0) step = Step::Directions;
            break;
        case Step::Directions: {
            HelpContext = HelpTopic::SortDirections;
            ClearScreen();
            SelectFields(NameMap, keys.data(), ChosenNames);
            PickOptions options = kSortDirectionsPick;
            options.maxPicks = static_cast<uint16_t>(nkeys);
            PickedFields descending{};
            PickFields(ChosenNames, options, descending, status);
            if (status == Status::Cancelled) {
                step = Step::Keys;
                break;
            }
            for (int k = 1; k <= nkeys; ++k) {
                desc[static_cast<std::size_t>(k - 1)] =
                    std::find(descending.begin(), descending.end(), k) != descending.end() ? 1 : 0;
            }
            step = Step::Words;
            break;
        }
        case Step::Words: {
            HelpContext = HelpTopic::WordPicker;
            ClearScreen();
            PickOptions options = kSortWordsPick;
            options.maxPicks = static_cast<uint16_t>(nkeys);
            PickedFields words{};
            // The picker leaves WordSelector[k] set for key k.
            PickFields(ChosenNames, options, words, status);
            step = status == Status::Cancelled ? Step::Directions : Step::Sort;
            break;
        }
        case Step::Sort:
            break;
        }
    }

    ClearScreen();
    ShowCatalogueText(56);
    HideCursor();
    RefreshScreen();
    CurrentRecord = 1;
    StartRecordCache();
    SortList(desc, std::span<const uint16_t>(keys.data(), static_cast<std::size_t>(nkeys)), nkeys);
    ListChanged = 1;
    CloseList();
    status = Status::Finished;
}

} // namespace rx
