/*
 * Reads the yield page's date range and filters from request parameters, checks them, and turns
 * them into a query and a query string. A malformed date is refused with a bad-request error. Each
 * date is written back as YYYY-MM-DD, so a form read once can be parsed again by YieldQueryOf and
 * put into links by YieldQueryString.
 */
#include "platform/portal/server/yield_form.h"

#include "common/ascii_text.h"
#include "platform/portal/server/request_refused.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace ostrel {

namespace {

// The day of "YYYY-MM-DD"; false for any other text or an invalid date.
bool ParseDay(const std::string& text, TDateTime& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // The digit check above keeps stoi from throwing, and TryEncodeDate still refuses a date that
    // does not exist, such as one in month 13.
    return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                         std::stoi(text.substr(8, 2)), day);
}

TDateTime DayOf(const std::string& name, const std::string& text) {
    TDateTime day = 0;
    if (!ParseDay(text, day)) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "the " + name + " date \"" + text + "\" is not YYYY-MM-DD");
    }
    return day;
}

std::string PercentEncoded(const std::string& text) {
    std::string encoded;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            char escape[4];
            // The escape needs three characters plus the terminator; a space becomes %20.
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

} // namespace

std::string ChosenGuid(const std::vector<TYieldChoice>& choices, const std::string& text,
                       const std::string& what) {
    // Empty text means no filter and gives an empty GUID.
    if (text.empty()) {
        return {};
    }
    // Choices are tried in order, and the first whose GUID or name matches wins.
    for (const TYieldChoice& choice : choices) {
        if (SameAsciiText(choice.Guid, text) || SameAsciiText(choice.Name, text)) {
            return choice.Guid;
        }
    }
    throw ERequestRefused(TRefusal::BadRequest, "no " + what + " is named \"" + text + "\"");
}

std::string DayText(TDateTime value) {
    TDateParts day = DecodeDate(value);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.Year, day.Month, day.Day);
    return text;
}

TYieldForm ReadYieldForm(const std::function<std::string(const std::string&)>& param,
                         TDateTime today) {
    TYieldForm form;
    form.To = param("to");
    // With no end date the range ends today, floored to the start of its day.
    TDateTime to = form.To.empty() ? std::floor(today) : DayOf("end", form.To);
    form.To = DayText(to);
    form.From = param("from");
    // The default start is kDefaultYieldDays - 1 days before the end, so the inclusive range
    // covers kDefaultYieldDays days.
    TDateTime from = form.From.empty() ? to - (kDefaultYieldDays - 1) : DayOf("start", form.From);
    form.From = DayText(from);
    // A start equal to the end is allowed and gives a one-day range.
    if (from > to) {
        throw ERequestRefused(TRefusal::BadRequest, "the range starts (" + form.From +
                                                        ") after it ends (" + form.To + ")");
    }
    form.Kind = param("kind");
    form.Batch = param("batch");
    return form;
}

TYieldQuery YieldQueryOf(const TYieldForm& form) {
    TYieldQuery query;
    query.From = DayOf("start", form.From);
    // The query's end is exclusive: it is the day after the form's last day, so that whole last
    // day is counted.
    query.To = DayOf("end", form.To) + 1;
    query.BoardKindGuid = form.Kind;
    query.BatchGuid = form.Batch;
    return query;
}

std::string YieldQueryString(const TYieldForm& form) {
    std::string text = "from=" + PercentEncoded(form.From) + "&to=" + PercentEncoded(form.To);
    if (!form.Kind.empty()) {
        text += "&kind=" + PercentEncoded(form.Kind);
    }
    if (!form.Batch.empty()) {
        text += "&batch=" + PercentEncoded(form.Batch);
    }
    return text;
}

} // namespace ostrel
