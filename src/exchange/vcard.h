// vCard text: reading the cards of a file written as version 2.1, 3.0 or 4.0,
// and writing the content lines of version 3.0 (RFC 2426). No list is touched
// here: the cards become properties with their values in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rx {

struct VcardParameter {
    std::string name;                // in capitals; a bare 2.1 word (WORK) becomes TYPE
    std::vector<std::string> values; // comma-separated values split, quotes removed
};

struct VcardProperty {
    std::string group; // "item1" of "item1.EMAIL", or empty
    std::string name;  // in capitals
    std::vector<VcardParameter> parameters;
    // The value in UTF-8: quoted-printable decoded and the charset converted,
    // its backslash escapes still in place (VcardText and VcardComponents undo them).
    std::string value;
    int line = 0; // the line of the file the property starts on
};

struct Vcard {
    std::string version; // "2.1", "3.0" or "4.0"
    std::vector<VcardProperty> properties;
    int line = 0; // the line of its BEGIN:VCARD
};

// The cards of text, in file order. Blank lines between cards are skipped,
// folded lines joined, quoted-printable soft breaks joined, cards nested in a
// 2.1 AGENT skipped. false with the line and the reason when text is not a
// sequence of cards (text outside a card, a card not ended, a line without a
// colon, an unknown charset or version) or holds no card.
bool ParseVcards(std::string_view text, std::vector<Vcard>& cards, std::string& error);

// Whether property p has a TYPE value equal to type, ignoring case.
bool VcardHasType(const VcardProperty& p, std::string_view type);
// The value of parameter name of p (its values joined by commas), or empty.
std::string VcardParameterValue(const VcardProperty& p, std::string_view name);

// A text value with its escapes undone: \n and \N a line break, \, \; \\ the
// character itself; any other backslash is kept.
std::string VcardText(std::string_view value);
// The components of a structured value (N, ADR), split at the semicolons
// that are not escaped, each with its escapes undone.
std::vector<std::string> VcardComponents(std::string_view value);

// s with a to z in capitals, as names of properties and parameters compare.
std::string VcardUpcased(std::string_view s);

// Text escaped for a value: backslash, comma, semicolon and line breaks.
std::string VcardEscape(std::string_view text);

// Appends one content line "head:value" with CR LF, folded so that no line
// is longer than 75 octets and no UTF-8 sequence is split; value is already
// escaped.
void AppendVcardLine(std::string& out, std::string_view head, std::string_view value);

} // namespace rx
