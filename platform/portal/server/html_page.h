// The frame every HTML page of the portal shares: escaping, the page with its
// header (the yield pages and a search by unique identifier), links to record
// pages, and short message pages.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Text with &, <, >, " and ' escaped for HTML and SVG.
std::string EscapeHtml(std::string_view text);

// A whole page: title, the shared header and style, then body (HTML as is).
std::string HtmlPage(std::string_view title, std::string_view body);
// A short page for an error status (not found, sign-in needed).
std::string MessagePage(std::string_view title, std::string_view message);

// "/records/<GUID>".
std::string RecordPath(std::string_view guid);
// A link to the record's page showing text; the text alone when guid is
// empty.
std::string RecordLink(std::string_view guid, std::string_view text);

} // namespace ostrel
