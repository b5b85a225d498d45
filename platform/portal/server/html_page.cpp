/*
 * Builds the portal's HTML as strings. EscapeHtml prepares text for element content and quoted
 * attributes, and HtmlPage wraps a body in the shared head, style sheet and header, which holds
 * the yield link and the search form by unique ID. MessagePage and RecordLink are built on those
 * two. Titles, messages and link texts are escaped here, but a page body goes in exactly as given,
 * so whoever builds a body escapes its text first.
 */
#include "platform/portal/server/html_page.h"

#include "platform/portal/protocol/portal_protocol.h"

namespace ostrel {

namespace {

// Plain pages readable at a phone's width (tables scroll sideways, charts
// shrink) and in print (no header form, links as plain text).
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:0 auto;max-width:62em;padding:0 .6em;color:#111}"
    "header{display:flex;flex-wrap:wrap;align-items:center;gap:.4em 1.2em;"
    "border-bottom:1px solid #999;padding:.5em 0}"
    "header .home{font-weight:bold}"
    "h1{font-size:1.5em;overflow-wrap:anywhere}h2{font-size:1.2em;margin-top:1.4em}"
    ".scroll{overflow-x:auto}"
    "table{border-collapse:collapse}"
    "th,td{text-align:left;padding:.2em .8em .2em 0;border-bottom:1px solid #ddd;"
    "vertical-align:top}"
    "td.n,th.n{text-align:right}"
    ".pass{color:#06702a;font-weight:bold}.fail{color:#b3141b;font-weight:bold}"
    "svg{display:block;max-width:100%;height:auto}"
    "form.query{display:flex;flex-wrap:wrap;gap:.5em 1em;align-items:end}"
    "form.query label{display:flex;flex-direction:column;font-size:.9em}"
    "@media print{header form,form.query{display:none}a{color:inherit;text-decoration:none}"
    "body{max-width:none}}";

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    // The answer is at least as long as the input, and every escaped character makes it longer:
    // "a<b" becomes "a&lt;b", six bytes from three.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        // A numeric reference is used for the quote, which both HTML and SVG read.
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string HtmlPage(std::string_view title, std::string_view body) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>";
    // The title is escaped twice, once for the tab's <title> and once for the visible <h1>.
    page += EscapeHtml(title);
    page += "</title>\n<style>";
    page += kStyle;
    page += "</style></head>\n<body><header><a class=\"home\" href=\"/yield\">Yield</a>"
            "<form method=\"get\" action=\"/records\"><label>Board unique ID "
            "<input type=\"search\" name=\"unique\" size=\"18\"></label> "
            "<button type=\"submit\">Find</button></form></header>\n<h1>";
    page += EscapeHtml(title);
    page += "</h1>\n";
    // The body is HTML and is appended unchanged; any text inside it must already be escaped by
    // the caller.
    page += body;
    page += "</body></html>\n";
    return page;
}

std::string MessagePage(std::string_view title, std::string_view message) {
    return HtmlPage(title, "<p>" + EscapeHtml(message) + "</p>\n");
}

std::string RecordPath(std::string_view guid) {
    return portal::kRecordPagesPath + std::string(guid);
}

std::string RecordLink(std::string_view guid, std::string_view text) {
    // A record without a GUID has no page, so only its text is shown, escaped but unlinked.
    if (guid.empty()) {
        return EscapeHtml(text);
    }
    // The path is escaped as well because it sits inside a quoted href and the GUID comes from the
    // caller.
    return "<a href=\"" + EscapeHtml(RecordPath(guid)) + "\">" + EscapeHtml(text) + "</a>";
}

} // namespace ostrel
