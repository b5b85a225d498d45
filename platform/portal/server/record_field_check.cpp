/*
 * Refuses a request whose record elements carry field text the store could not read for the
 * field's kind. Each record whose local name matches a record table has its four common fields and
 * then the table's own checked; the first fault raises a BadRequest naming the table and field.
 * Records of no known table pass unchecked. After every record passes, a body holding "&#"
 * anywhere is still refused, so a reference inside a field gets the field-specific message first.
 */
#include "platform/portal/server/record_field_check.h"

#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/request_refused.h"
#include "records/date_time_text.h"
#include "records/locale_settings.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace ostrel {

namespace {

// The four fields every record has ahead of its own.
const TColumnInfo kBaseColumns[] = {
    {"LastModifiedDate", TColumnKind::DateTime, {}},
    {"LastRefreshed", TColumnKind::DateTime, {}},
    {"GUID", TColumnKind::Text, {}},
    {"OwnerGUID", TColumnKind::Text, {}},
};

// Quoted for a message; long values are cut.
std::string Quoted(std::string_view text) {
    // A 50-byte text shows its first 40 bytes followed by three dots.
    constexpr size_t kShown = 40;
    return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// The lowest integer is the reader's mark of an absent value, so it is not
// a value a field can hold.
bool IsWholeNumberInRange(std::string_view text) {
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Refuses a lone sign, leading zeros such as "007", and "-0", so each accepted value has one
    // spelling.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || text == "-0") {
        return false;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    int64_t value = 0;
    // from_chars fails on values beyond int64, and the range check then keeps -2147483647 to
    // 2147483647; e.g. "-2147483648" is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() &&
           value > std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

bool IsEnumName(std::string_view text, std::string_view names) {
    for (;;) {
        // names is a '|'-separated list matched exactly, letter case included; e.g. "Pass" matches
        // in "Pass|Fail" but "pass" does not.
        size_t end = names.find('|');
        if (names.substr(0, end) == text) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        names.remove_prefix(end + 1);
    }
}

// What is wrong with a field's text for its kind; empty when nothing is. An
// empty text is read as no value, whatever the kind.
std::string TextFault(const TColumnInfo& column, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    switch (column.Kind) {
    case TColumnKind::Text:
        return {};
    case TColumnKind::Integer:
        return IsWholeNumberInRange(text)
                   ? std::string()
                   : Quoted(text) + " is not a whole number from -2147483647 to "
                                    "2147483647 (digits only, no blanks)";
    case TColumnKind::Boolean:
        return text == "true" || text == "false" ? std::string()
                                                 : Quoted(text) + " is not \"true\" or \"false\"";
    case TColumnKind::Enumeration:
        return IsEnumName(text, column.EnumNames) ? std::string()
                                                  : Quoted(text) + " is not a value name of the "
                                                                   "field";
    case TColumnKind::DateTime:
        // A parse result of 0 is taken as failure.
        return ParseDateTimeText(std::string(text), TDateTimeKind::DateTime, /*xmlFormat=*/true,
                                 DefaultLocaleSettings()) != 0
                   ? std::string()
                   : Quoted(text) + " is not a date and time";
    }
    return {};
}

std::string FieldFault(const TXMLElement& record, const TColumnInfo& column,
                       bool bodyHasReference) {
    if (record.CountChildren(column.Name) > 1) {
        return "given more than once";
    }
    const TXMLElement* field = record.FindChild(column.Name);
    // An absent field is not a fault.
    if (field == nullptr) {
        return {};
    }
    if (field->ChildCount() > 0) {
        // A first child without a name is taken for a CDATA section or comment.
        return field->Child(0)->Name().empty()
                   ? "holds a CDATA section or comment; send the value as plain text"
                   : "holds an element; send the value as plain text";
    }
    // Checked only when the body holds a reference at all, since the field's text here is already
    // unescaped.
    if (bodyHasReference && field->Text().find("&#") != std::string_view::npos) {
        return "holds a character reference (&#...;), which is not read; send the character "
               "itself";
    }
    return TextFault(column, field->Text());
}

void CheckRecord(const TXMLElement& record, const TRecordTable& table, bool bodyHasReference) {
    auto check = [&](const TColumnInfo& column) {
        std::string fault = FieldFault(record, column, bodyHasReference);
        if (!fault.empty()) {
            // The first faulty field ends the check; later fields are not examined.
            throw ERequestRefused(TRefusal::BadRequest, std::string(table.Name) + " field " +
                                                            std::string(column.Name) + ": " +
                                                            fault);
        }
    };
    // Common fields are checked before the table's own, so their faults are reported first.
    for (const TColumnInfo& column : kBaseColumns) {
        check(column);
    }
    for (const TColumnInfo& column : table.Columns) {
        check(column);
    }
}

} // namespace

void CheckRecordFields(std::string_view body, const std::vector<const TXMLElement*>& records) {
    // Unescaped text cannot tell "&#233;" from "&amp;#233;"; in the body only
    // a character reference reads "&#".
    size_t reference = body.find("&#");
    bool bodyHasReference = reference != std::string_view::npos;
    for (const TXMLElement* record : records) {
        if (const TRecordTable* table = FindRecordTable(record->LocalName())) {
            CheckRecord(*record, *table, bodyHasReference);
        }
    }
    if (bodyHasReference) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "character reference (&#...;) at byte " + std::to_string(reference) +
                                  " of the body, which is not read; send the character itself");
    }
}

} // namespace ostrel
