// The record server's web front end: one record as a plain HTML page listing
// its fields with their values, every text escaped.
#pragma once

#include "records/portal_core.h"

#include <string>
#include <string_view>

namespace ostrel {

// Text with &, <, >, " and ' escaped for HTML.
std::string EscapeHtml(std::string_view text);

std::string RecordPage(IPRT_Object* record);
// A short page for an error status (not found, sign-in needed).
std::string MessagePage(std::string_view title, std::string_view message);

} // namespace ostrel
