// Which vCard property each field of a list becomes, and back: the default
// table of common field names, the overrides of --map, a record written as a
// card and a card read back into the values of a list's fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/vcard.h"

namespace rx {

struct VcardTarget {
    std::string property; // FN, N, ADR, TEL, EMAIL, NOTE, X-..., in capitals; empty: left out
    std::string type;     // a TYPE the property carries ("cell"), or empty
    int component = -1;   // the component of a structured value (N, ADR), -1 the whole value
};

struct FieldMapping {
    std::string field; // in capitals
    VcardTarget target;
    // Cards without X-ROSTERIX-FIELDS make this field when they hold its
    // property; false for FIRST and LAST, whose N only repeats FN.
    bool makesField = true;
    bool given = false; // from --map or a mapping file, not the defaults
};

// The defaults: NAME, FULLNAME -> FN; FIRST, LAST -> N; STREET, CITY, TOWN,
// STATE, COUNTY, ZIP, POSTCODE, COUNTRY -> ADR; PHONE, TEL -> TEL; MOBILE ->
// TEL;TYPE=cell; EMAIL; NOTE.
const std::vector<FieldMapping>& DefaultVcardMapping();

// "FIELD=PROP,FIELD=PROP" of --map, or a mapping file's lines (FIELD=PROP, #
// comments), put before the defaults; PROP is NAME[.COMPONENT][;TYPE=type]
// (ADR.locality, TEL;TYPE=cell) and an empty PROP leaves the field out.
// false with the entry and the reason when an entry cannot be read.
bool ParseVcardMapping(std::string_view text, bool file, std::vector<FieldMapping>& mapping,
                       std::string& error);

// The given entries (--map) that name none of fields: an export refuses
// them, as a misspelt field would otherwise silently move a value elsewhere.
std::vector<std::string> UnknownMappedFields(const std::vector<FieldMapping>& mapping,
                                             const std::vector<std::string>& fields);

// The property of a field without an entry: X-ROSTERIX- and the name, each
// character other than A-Z and 0-9 written as - and two hex digits.
std::string ExtensionProperty(std::string_view field);

// One vCard 3.0 of a record (field names and values in UTF-8), in field
// order, with FN, N, X-ROSTERIX-FIELDS and UID.
std::string RecordCard(const std::vector<std::string>& fields,
                       const std::vector<std::string>& values, std::string_view uid,
                       const std::vector<FieldMapping>& mapping);

// Where a card's value for a field came from, for messages: the property's
// name, or empty when the card holds none.
struct CardValue {
    std::string value;
    std::string property;
};

// The card's values for fields. A property repeated (TEL, EMAIL) gives each
// field mapped to it the first one no other field took, fields with a TYPE
// choosing first.
std::vector<CardValue> CardValues(const Vcard& card, const std::vector<std::string>& fields,
                                  const std::vector<FieldMapping>& mapping);

// The fields of a list made from cards: the fields X-ROSTERIX-FIELDS names in
// the cards that carry it, else those of the mapping whose property a card
// holds, and the fields of X-ROSTERIX- properties; in mapping order.
std::vector<std::string> CardFields(const std::vector<Vcard>& cards,
                                    const std::vector<FieldMapping>& mapping);

// The UID of a card, or empty.
std::string CardUid(const Vcard& card);
// The text a card is known by in messages: its FN, else its UID.
std::string CardLabel(const Vcard& card);

} // namespace rx
