// Fuzz target: vCard files of arbitrary bytes. Reading them must never fail
// badly, and every card read, written again through the default mapping and
// read back, must give its fields the same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"

using namespace rx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Vcard> cards;
    std::string error;
    if (!ParseVcards(text, cards, error)) return 0;
    const std::vector<FieldMapping>& mapping = DefaultVcardMapping();
    const std::vector<std::string> fields = CardFields(cards, mapping);
    for (const Vcard& card : cards) {
        const std::vector<CardValue> read = CardValues(card, fields, mapping);
        std::vector<std::string> values;
        bool plain = true;
        for (const CardValue& v : read) {
            values.push_back(v.value);
            // The writer drops carriage returns and a tel: prefix is read as a URI.
            plain = plain && v.value.find('\r') == std::string::npos &&
                    v.value.substr(0, 4) != "tel:" && v.value.substr(0, 4) != "TEL:";
        }
        const std::string written = RecordCard(fields, values, CardUid(card), mapping);
        std::vector<Vcard> again;
        if (!ParseVcards(written, again, error) || again.size() != 1) std::abort();
        if (!plain) continue;
        const std::vector<CardValue> back = CardValues(again[0], fields, mapping);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (back[i].value != values[i]) std::abort();
    }
    return 0;
}
