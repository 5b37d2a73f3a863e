// The field-to-property table, RecordCard and CardValues.
//
// A record and a card agree through the same table in both directions: each
// field of a list has one target (a property, perhaps with a TYPE, perhaps one
// component of a structured value), found by FieldTargets from the field's
// name alone, so an export and the import of its cards pair the same fields
// with the same properties. A target that takes one value (FN, a component)
// and is already taken by an earlier field falls back to the field's own
// X-ROSTERIX- property, so nothing is written twice into one place.
#include "exchange/vcard_mapping.h"

#include <algorithm>
#include <array>
#include <map>

namespace rx {

namespace {

// The order is that of the components in the value of N, because VcardTarget::component is an
// index into this table and JoinedComponents writes by position. Moving an entry would put names
// into the wrong place of every card, and kFamily, kGiven and kAdditional would have to move with
// it.
constexpr std::array<std::string_view, 5> kNameComponents = {"family", "given", "additional",
                                                             "prefix", "suffix"};
// The same for ADR: "locality" stands at 3, so a component of 3 is the fourth part of the value.
// DefaultVcardMapping uses these positions as plain numbers.
constexpr std::array<std::string_view, 7> kAddressComponents = {
    "pobox", "extended", "street", "locality", "region", "code", "country"};
constexpr int kFamily = 0, kGiven = 1, kAdditional = 2;
// The properties of vCard 3.0 (RFC 2426) and 4.0 (RFC 6350) a field may be mapped to.
constexpr std::array<std::string_view, 37> kProperties = {
    "FN",     "N",     "NICKNAME",   "PHOTO",   "BDAY",   "ADR",       "LABEL",
    "TEL",    "EMAIL", "MAILER",     "TZ",      "GEO",    "TITLE",     "ROLE",
    "LOGO",   "ORG",   "CATEGORIES", "NOTE",    "PRODID", "REV",       "SORT-STRING",
    "SOUND",  "URL",   "CLASS",      "KEY",     "KIND",   "GENDER",    "ANNIVERSARY",
    "LANG",   "IMPP",  "MEMBER",     "RELATED", "CALURI", "CALADRURI", "FBURL",
    "SOURCE", "XML"};
// In capitals, since property names are compared in that form without further conversion.
constexpr std::string_view kExtensionPrefix = "X-ROSTERIX-";
// This name begins with the extension prefix itself, so ExtensionField has to exclude it and
// ParseTarget has to refuse it as a target.
constexpr std::string_view kFieldsProperty = "X-ROSTERIX-FIELDS";
// Between the names of X-ROSTERIX-FIELDS: a character no field name holds (they
// are 32 to 122), and not a comma, which some servers read as a list of which
// they keep the first.
constexpr char kFieldSeparator = '|';

// The result is a view into s and lives no longer than its text. A carriage return is dropped at
// the end only, which lets ParseVcardMapping split a CR LF file at the line feed alone.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The type is compared ignoring case because ParseTarget keeps it as it was typed; the property is
// in capitals on both sides already.
bool SameTarget(const VcardTarget& a, const VcardTarget& b) {
    return a.property == b.property && VcardUpcased(a.type) == VcardUpcased(b.type) &&
           a.component == b.component;
}

// Whether two fields' targets share one property (the components of one ADR).
bool SameProperty(const VcardTarget& a, const VcardTarget& b) {
    return a.property == b.property && VcardUpcased(a.type) == VcardUpcased(b.type);
}

// 0 means the property has no components. RecordCard also takes this as the size of its component
// list, so each index from the tables fits.
int ComponentCount(std::string_view property) {
    return property == "N"     ? static_cast<int>(kNameComponents.size())
           : property == "ADR" ? static_cast<int>(kAddressComponents.size())
                               : 0;
}

// Field and property must be passed in capitals, as they are stored unchanged and later compared
// with names in capitals. With makesField false the entry still maps a field the list has, but
// CardFields does not propose that field.
FieldMapping Entry(std::string_view field, std::string_view property, int component = -1,
                   std::string_view type = {}, bool makesField = true) {
    return {std::string(field), {std::string(property), std::string(type), component}, makesField};
}

// A component of -1 stands for the whole value.
VcardTarget ExtensionTarget(std::string_view field) {
    return {ExtensionProperty(field), {}, -1};
}

// The field of an X-ROSTERIX- property, or empty when the name is not one.
std::string ExtensionField(std::string_view property) {
    // Undoes ExtensionProperty: "X-ROSTERIX-ZIP-20CODE" gives "ZIP CODE". A broken escape makes
    // the whole name invalid rather than yielding part of a field name.
    if (property.substr(0, kExtensionPrefix.size()) != kExtensionPrefix ||
        property == kFieldsProperty)
        return {};
    property.remove_prefix(kExtensionPrefix.size());
    std::string field;
    for (std::size_t i = 0; i < property.size(); ++i) {
        if (property[i] != '-') {
            field += property[i];
            continue;
        }
        // Two digits must follow the hyphen, so the last index needed is i + 2.
        if (i + 2 >= property.size()) return {};
        const std::string hex(property.substr(i + 1, 2));
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        const int hi = digit(hex[0]), lo = digit(hex[1]);
        // Besides bad digits, codes outside 0x20 to 0x7E are refused, so an escape cannot bring a
        // control character into a field name.
        if (hi < 0 || lo < 0 || hi * 16 + lo < 0x20 || hi * 16 + lo > 0x7E) return {};
        field += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own step passes the hyphen.
        i += 2;
    }
    return field;
}

// The target of each field: its first entry in the mapping, else its own
// X-ROSTERIX- property; a single-valued target already taken falls back too.
std::vector<VcardTarget> FieldTargets(const std::vector<std::string>& fields,
                                      const std::vector<FieldMapping>& mapping) {
    // The result runs parallel to fields, and the order of the fields decides who gets a contested
    // place. With NAME before FULLNAME, NAME takes FN and FULLNAME becomes X-ROSTERIX-FULLNAME.
    // RecordCard and CardValues therefore need the same fields in the same order, with the same
    // mapping, to agree.
    std::vector<VcardTarget> targets;
    for (const std::string& field : fields) {
        const std::string name = VcardUpcased(field);
        const auto entry = std::find_if(mapping.begin(), mapping.end(),
                                        [&](const FieldMapping& m) { return m.field == name; });
        VcardTarget t = entry != mapping.end() ? entry->target : ExtensionTarget(field);
        // Other properties may repeat: PHONE and TEL can both be mapped to TEL, which gives two
        // lines that CardValues hands out again in order. A field mapped to nothing keeps its
        // empty property here, and the callers skip it.
        const bool single = t.component >= 0 || t.property == "FN";
        if (single && std::any_of(targets.begin(), targets.end(),
                                  [&](const VcardTarget& o) { return SameTarget(o, t); }))
            t = ExtensionTarget(field);
        targets.push_back(std::move(t));
    }
    return targets;
}

// The part of a content line before the colon. The type goes in without quotes, which is why
// ParseTarget refuses characters that would end it. CardValues also uses this text as the key for
// a structured property.
std::string Head(const VcardTarget& t) {
    return t.type.empty() ? t.property : t.property + ";TYPE=" + t.type;
}

// Empty components keep their semicolons, since a reader knows a component by position alone:
// "Lee", "Ann" and three empty ones give "Lee;Ann;;;". The separators are added after escaping, so
// a semicolon inside a component stays distinct from them.
std::string JoinedComponents(const std::vector<std::string>& components) {
    std::string out;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += ';';
        out += VcardEscape(components[i]);
    }
    return out;
}

// The name a person is called by, from the components of N.
std::string NameFromComponents(const std::vector<std::string>& n) {
    // Prefix and suffix are left out. "Lee;Ann;Mary" becomes "Ann Mary Lee".
    std::string out;
    for (const int c : {kGiven, kAdditional, kFamily}) {
        // An N read from a card may have fewer than five components.
        if (static_cast<std::size_t>(c) >= n.size() || n[static_cast<std::size_t>(c)].empty())
            continue;
        if (!out.empty()) out += ' ';
        out += n[static_cast<std::size_t>(c)];
    }
    return out;
}

// Reads PROPERTY, optionally followed by .component and ;TYPE=type. "adr.locality;type=home" gives
// property ADR, component 3 and type "home". On false, t may be half filled and only reason is
// meant to be used; the caller puts the place of the entry in front of it.
bool ParseTarget(std::string_view text, VcardTarget& t, std::string& reason) {
    t = {};
    const std::size_t semi = text.find(';');
    std::string_view name = Trimmed(text.substr(0, semi));
    if (semi != std::string_view::npos) {
        std::string_view param = Trimmed(text.substr(semi + 1));
        // The size check refuses an empty type. The listed characters have a meaning of their own
        // in a content line, and a semicolon or comma would also start a second parameter or
        // value.
        if (VcardUpcased(param.substr(0, 5)) != "TYPE=" || param.size() == 5 ||
            param.find_first_of(";,:\"") != std::string_view::npos) {
            reason = "only one TYPE=type may follow the property";
            return false;
        }
        t.type = std::string(param.substr(5));
    }
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        const std::string property = VcardUpcased(name.substr(0, dot));
        const std::string_view component = name.substr(dot + 1);
        // Generic because the two component tables are arrays of different sizes.
        const auto find = [&](const auto& names) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (VcardUpcased(names[i]) == VcardUpcased(component)) return static_cast<int>(i);
            return -1;
        };
        // -2 marks a property that has no components at all, -1 a component name the property
        // lacks, so that each gets its own message.
        t.component = property == "N"     ? find(kNameComponents)
                      : property == "ADR" ? find(kAddressComponents)
                                          : -2;
        if (t.component == -2) {
            reason = "only N and ADR have components";
            return false;
        }
        if (t.component < 0) {
            reason = "\"" + std::string(component) + "\" is not a component of " + property;
            return false;
        }
        name = name.substr(0, dot);
    }
    t.property = VcardUpcased(name);
    for (const char c : t.property)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) {
            reason = "\"" + std::string(name) + "\" is not the name of a property";
            return false;
        }
    // RecordCard and CardValues treat a target as structured by its component alone, so a bare N
    // or ADR would be handled as one plain text and its separators escaped.
    if (t.component < 0 && ComponentCount(t.property) > 0) {
        reason = t.property + " needs a component (" + t.property +
                 (t.property == "N" ? ".family" : ".locality") + ")";
        return false;
    }
    // RecordCard writes these lines for each card, so a field mapped to one would make it appear
    // twice.
    for (const std::string_view reserved : {"BEGIN", "END", "VERSION", "UID", "X-ROSTERIX-FIELDS"})
        if (t.property == reserved) {
            reason = t.property + " is written by the program itself";
            return false;
        }
    // Any name that begins with X- is accepted as it stands; others must be in the table, which
    // catches misspelt names. An empty name ends here too.
    if (t.property.substr(0, 2) != "X-" &&
        std::find(kProperties.begin(), kProperties.end(), t.property) == kProperties.end()) {
        reason =
            t.property + " is not a vCard property (write an extension as X-" + t.property + ")";
        return false;
    }
    return true;
}

} // namespace

// The order matters twice. FieldTargets takes the first entry for a field, and CardFields takes
// the first entry for a target, so a card's FN makes a field NAME rather than FULLNAME, and its
// locality CITY rather than TOWN. FIRST and LAST make no field of their own, so the name does not
// arrive a second time in pieces.
const std::vector<FieldMapping>& DefaultVcardMapping() {
    static const std::vector<FieldMapping> table = {
        Entry("NAME", "FN"),
        Entry("FULLNAME", "FN"),
        Entry("FIRST", "N", kGiven, {}, false),
        Entry("LAST", "N", kFamily, {}, false),
        Entry("STREET", "ADR", 2),
        Entry("CITY", "ADR", 3),
        Entry("TOWN", "ADR", 3),
        Entry("STATE", "ADR", 4),
        Entry("COUNTY", "ADR", 4),
        Entry("ZIP", "ADR", 5),
        Entry("POSTCODE", "ADR", 5),
        Entry("COUNTRY", "ADR", 6),
        Entry("PHONE", "TEL"),
        Entry("TEL", "TEL"),
        Entry("MOBILE", "TEL", -1, "cell"),
        Entry("EMAIL", "EMAIL"),
        Entry("NOTE", "NOTE"),
    };
    return table;
}

bool ParseVcardMapping(std::string_view text, bool file, std::vector<FieldMapping>& mapping,
                       std::string& error) {
    // Collected apart from mapping, which is assigned only once every entry has been read; on an
    // error the caller's mapping is unchanged.
    std::vector<FieldMapping> given;
    int line = 0;
    // An end at the end of the text sets start one past it, which stops the loop. Empty text still
    // passes once, as one blank entry.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(file ? '\n' : ',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank lines and comments are skipped, so the number in a message is that
        // of the line in the file.
        ++line;
        if (entry.empty() || (file && entry[0] == '#')) continue;
        const std::string where =
            file ? "line " + std::to_string(line) + " (" + std::string(entry) + ")"
                 : "\"" + std::string(entry) + "\"";
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            error = "mapping " + where + ": FIELD=PROPERTY expected";
            return false;
        }
        FieldMapping m;
        m.given = true;
        m.field = VcardUpcased(Trimmed(entry.substr(0, eq)));
        if (m.field.empty() || m.field.size() > 8) {
            error = "mapping " + where + ": a field name has 1 to 8 characters";
            return false;
        }
        std::string reason;
        const std::string_view property = Trimmed(entry.substr(eq + 1));
        // "FIELD=" with nothing after it is allowed: the target stays empty, and the field is then
        // neither written as a property nor filled from one.
        if (!property.empty() && !ParseTarget(property, m.target, reason)) {
            error = "mapping " + where + ": " + reason;
            return false;
        }
        given.push_back(std::move(m));
    }
    // The new entries come first; an older entry for the same field or
    // property gives way to them.
    for (const FieldMapping& old : mapping) {
        // "SUBURB=ADR.locality" removes both CITY and TOWN, as they have the same target; a field
        // CITY then goes to X-ROSTERIX-CITY. An entry with an empty target replaces only the entry
        // of its own field. The new entries are not compared with one another: for a repeated
        // field the first one counts in FieldTargets.
        const bool replaced = std::any_of(given.begin(), given.end(), [&](const FieldMapping& g) {
            return g.field == old.field ||
                   (!g.target.property.empty() && SameTarget(g.target, old.target));
        });
        if (!replaced) given.push_back(old);
    }
    mapping = std::move(given);
    return true;
}

std::vector<std::string> UnknownMappedFields(const std::vector<FieldMapping>& mapping,
                                             const std::vector<std::string>& fields) {
    std::vector<std::string> unknown;
    for (const FieldMapping& m : mapping) {
        // Only entries the user gave are checked; the built-in table names many fields that a list
        // need not have.
        if (!m.given) continue;
        const bool known = std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
            return VcardUpcased(f) == m.field;
        });
        if (!known) unknown.push_back(m.field);
    }
    return unknown;
}

// Capitals and digits stay, and any other byte becomes a hyphen and two hex digits, so "ZIP CODE"
// gives X-ROSTERIX-ZIP-20CODE. The hyphen is itself escaped, as -2D, which keeps the reading
// unambiguous. Small letters are escaped too, since property names are compared in capitals and
// their case would be lost.
std::string ExtensionProperty(std::string_view field) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(kExtensionPrefix);
    for (const char c : field) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            // Unsigned, so that a byte above 127 gives table indices from 0 to 15 and not a
            // negative one.
            const auto b = static_cast<unsigned char>(c);
            out += '-';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string RecordCard(const std::vector<std::string>& fields,
                       const std::vector<std::string>& values, std::string_view uid,
                       const std::vector<FieldMapping>& mapping) {
    // All decisions below rest on this list: first FN and N are settled, since each can supply the
    // other, then the fields are written in their order, then the lines the program adds itself.
    const std::vector<VcardTarget> targets = FieldTargets(fields, mapping);
    // A record shorter than the field list counts as having empty values at its end.
    const auto value = [&](std::size_t i) { return i < values.size() ? values[i] : std::string(); };
    // The components of the property of field i's target, from every field mapped to it.
    const auto components = [&](const VcardTarget& t) {
        std::vector<std::string> c(static_cast<std::size_t>(ComponentCount(t.property)));
        // FieldTargets gives each component of one property and type to a single field, so no
        // value is overwritten here.
        for (std::size_t j = 0; j < fields.size(); ++j)
            if (SameProperty(targets[j], t) && targets[j].component >= 0)
                c[static_cast<std::size_t>(targets[j].component)] = value(j);
        return c;
    };

    std::string fn;
    bool hasFn = false, hasN = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only targets without a type fill the main FN and N; one with a type gets a line of its
        // own in the loop below.
        if (targets[i].property == "FN" && targets[i].type.empty() && !hasFn) {
            fn = value(i);
            hasFn = true;
        }
        if (targets[i].property == "N" && targets[i].type.empty()) hasN = true;
    }
    // Only the property and the type of this target are compared, so its component has no effect.
    // The list has all five components even when no field is mapped to N, which makes the fixed
    // indices below valid.
    std::vector<std::string> n = components({"N", {}, 0});
    // A list with a field for N is taken at its word, even where that field is empty; the name is
    // split only when no such field exists.
    if (!hasN && !fn.empty()) {
        // "Lee, Ann" names the family first; otherwise the last word is the family name.
        const auto trimmed = [](std::string_view t) { return std::string(Trimmed(t)); };
        // A comma takes precedence over blanks. "Ann Mary Lee" gives family "Lee" and given "Ann
        // Mary"; a single word becomes the family name alone.
        const std::size_t comma = fn.find(',');
        const std::size_t blank = fn.rfind(' ');
        if (comma != std::string::npos) {
            n[kFamily] = trimmed(std::string_view(fn).substr(0, comma));
            n[kGiven] = trimmed(std::string_view(fn).substr(comma + 1));
        } else {
            n[kFamily] = blank == std::string::npos ? fn : fn.substr(blank + 1);
            n[kGiven] = blank == std::string::npos ? std::string() : fn.substr(0, blank);
        }
    }
    // Without a field of its own, FN (which every card needs) is the name of N.
    if (!hasFn) fn = NameFromComponents(n);

    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendVcardLine(out, "FN", VcardEscape(fn));
    AppendVcardLine(out, "N", JoinedComponents(n));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const VcardTarget& t = targets[i];
        // Passes over fields mapped to nothing, and over the FN and N without a type that were
        // written above.
        if (t.property.empty() || (t.type.empty() && (t.property == "FN" || t.property == "N")))
            continue;
        if (t.component >= 0) {
            // A structured property is written once, where its first field stands.
            bool first = true;
            // Later fields of the same property find an earlier one and write nothing. STREET,
            // CITY and ZIP thus share one line, ";;street;city;;zip;", whose place is that of the
            // first of them.
            for (std::size_t j = 0; j < i; ++j) first = first && !SameProperty(targets[j], t);
            const std::vector<std::string> c = components(t);
            // An address with all components empty is left out altogether.
            if (first && std::any_of(c.begin(), c.end(), [](auto& s) { return !s.empty(); }))
                AppendVcardLine(out, Head(t), JoinedComponents(c));
        } else if (!value(i).empty()) {
            AppendVcardLine(out, Head(t), VcardEscape(value(i)));
        }
    }
    // Empty values leave no line in the card, and a standard property does not tell which field it
    // came from. This list keeps the names, order and case of all fields, so CardFields can
    // restore them exactly.
    std::string list;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) list += kFieldSeparator;
        list += VcardEscape(fields[i]);
    }
    AppendVcardLine(out, kFieldsProperty, list);
    AppendVcardLine(out, "UID", VcardEscape(uid));
    out += "END:VCARD\r\n";
    return out;
}

std::vector<CardValue> CardValues(const Vcard& card, const std::vector<std::string>& fields,
                                  const std::vector<FieldMapping>& mapping) {
    // Each field takes a property the card still has free, so several fields with one target
    // receive successive properties. The result runs parallel to fields; a field without a match
    // keeps an empty CardValue.
    const std::vector<VcardTarget> targets = FieldTargets(fields, mapping);
    std::vector<CardValue> values(fields.size());
    // Marks properties already handed out, so that two fields mapped to TEL do not both get the
    // first number.
    std::vector<bool> taken(card.properties.size(), false);
    // The property chosen for each structured target, by property and type.
    std::map<std::string, int> chosen;
    const auto matches = [](const VcardProperty& p, const VcardTarget& t) {
        // A target without a type accepts a property of any type, which is why the targets with a
        // type must choose first.
        return p.name == t.property && (t.type.empty() || VcardHasType(p, t.type));
    };
    const auto firstFree = [&](const VcardTarget& t) {
        for (std::size_t k = 0; k < card.properties.size(); ++k)
            if (!taken[k] && matches(card.properties[k], t)) {
                taken[k] = true;
                return static_cast<int>(k);
            }
        return -1;
    };
    // Take the fields PHONE and MOBILE and a card with a cell number followed by a home number. In
    // a single pass PHONE would take the cell number and leave MOBILE empty; this way MOBILE takes
    // it first and PHONE gets the home number.
    for (const bool typedPass : {true, false}) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const VcardTarget& t = targets[i];
            // The comparison leaves out targets without a type in the first pass and those with
            // one in the second.
            if (t.property.empty() || t.type.empty() == typedPass) continue;
            int k = -1;
            if (t.component >= 0) {
                // The first field of a structured property picks it and the others reuse the
                // choice; otherwise STREET would read the first ADR and CITY the second. A failed
                // search is remembered as -1 as well.
                const auto [at, added] = chosen.try_emplace(Head(t), -1);
                if (added) at->second = firstFree(t);
                k = at->second;
            } else {
                k = firstFree(t);
            }
            CardValue& v = values[i];
            if (k < 0) {
                // The N is read without being marked as taken, so fields mapped to its components
                // can still use it. The property is set to "N" to show where the value came from.
                if (t.property == "FN") {
                    // A card without FN (2.1 allows it) is called by its N.
                    for (const VcardProperty& p : card.properties)
                        if (p.name == "N") {
                            v = {NameFromComponents(VcardComponents(p.value)), "N"};
                            break;
                        }
                }
                continue;
            }
            const VcardProperty& p = card.properties[static_cast<std::size_t>(k)];
            v.property = p.name;
            if (t.component >= 0) {
                const std::vector<std::string> c = VcardComponents(p.value);
                // A value with too few components leaves the field empty, though its property is
                // still named.
                if (static_cast<std::size_t>(t.component) < c.size())
                    v.value = c[static_cast<std::size_t>(t.component)];
            } else {
                // Escapes are undone here because the parser leaves them in place. For TEL the
                // scheme is then cut off: "tel:+1-555-0100" becomes "+1-555-0100".
                v.value = VcardText(p.value);
                // A 4.0 telephone number given as a tel: URI.
                if (p.name == "TEL" && VcardUpcased(v.value.substr(0, 4)) == "TEL:")
                    v.value.erase(0, 4);
            }
        }
    }
    return values;
}

std::vector<std::string> CardFields(const std::vector<Vcard>& cards,
                                    const std::vector<FieldMapping>& mapping) {
    std::vector<std::string> fields;
    // Keeps the order of first appearance. Names are compared exactly, so two that differ only in
    // case both stay.
    const auto add = [&](const std::string& f) {
        if (!f.empty() && std::find(fields.begin(), fields.end(), f) == fields.end())
            fields.push_back(f);
    };
    for (const Vcard& card : cards)
        for (const VcardProperty& p : card.properties)
            if (p.name == kFieldsProperty) {
                // The escapes are undone before the split, the reverse of RecordCard, which
                // escapes each name and then joins them.
                const std::string names = VcardText(p.value);
                for (std::size_t start = 0; start <= names.size();) {
                    std::size_t end = names.find(kFieldSeparator, start);
                    if (end == std::string::npos) end = names.size();
                    add(names.substr(start, end - start));
                    start = end + 1;
                }
            }
    // Names listed by the cards are returned as they are, even those without a value in any card;
    // the guess below is for cards that carry no such list.
    if (!fields.empty()) return fields;

    // Candidates: the mapping's fields (one for each target), then the fields
    // of X-ROSTERIX- properties; kept where some card gives them a value.
    std::vector<VcardTarget> targets;
    for (const FieldMapping& m : mapping) {
        if (m.target.property.empty() || !m.makesField) continue;
        if (std::find(fields.begin(), fields.end(), m.field) != fields.end()) continue;
        // CITY and TOWN have one target, and proposing both would send TOWN to its extension
        // property in FieldTargets.
        if (std::any_of(targets.begin(), targets.end(),
                        [&](const VcardTarget& t) { return SameTarget(t, m.target); }))
            continue;
        fields.push_back(m.field);
        targets.push_back(m.target);
    }
    // Extension properties hold fields that had no standard place; add drops a name that is
    // already a candidate.
    for (const Vcard& card : cards)
        for (const VcardProperty& p : card.properties) add(ExtensionField(p.name));
    std::vector<bool> used(fields.size(), false);
    for (const Vcard& card : cards) {
        // Running the real assignment, rather than looking for property names, makes the test
        // agree with what an import would fill. One card with a value is enough to keep a field.
        const std::vector<CardValue> v = CardValues(card, fields, mapping);
        for (std::size_t i = 0; i < v.size(); ++i) used[i] = used[i] || !v[i].value.empty();
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (used[i]) kept.push_back(fields[i]);
    return kept;
}

std::string CardUid(const Vcard& card) {
    // The first UID counts; a card without one gives an empty string.
    for (const VcardProperty& p : card.properties)
        if (p.name == "UID") return VcardText(p.value);
    return {};
}

std::string CardLabel(const Vcard& card) {
    // An FN without text is passed over, so the label comes from N next and from the UID when the
    // card has no N either.
    for (const VcardProperty& p : card.properties)
        if (p.name == "FN" && !VcardText(p.value).empty()) return VcardText(p.value);
    for (const VcardProperty& p : card.properties)
        if (p.name == "N") return NameFromComponents(VcardComponents(p.value));
    return CardUid(card);
}

} // namespace rx
