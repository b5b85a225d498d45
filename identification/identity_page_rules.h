// Where a chip's identity record is read from and written to, over the four
// pages of its image. A record is retired by scratching its page to zero, so
// the current record is the first written page after the retired ones.
#pragma once

#include "identification/identity_pages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel {

// Takes one line of the identity log.
using TIdentityLog = std::function<void(const std::string& line)>;

// The page a record is read from: the first that is neither scratched nor
// unwritten (byte 0 is 0xFF); -1 when there is none.
int FirstReadablePage(const TIdentityPages& pages);

// The first page that is not scratched decides: it holds a full class field.
// False when all pages are scratched.
bool HasValidRecord(const TIdentityPages& pages);

// The first page that is neither scratched nor blank, the one a retirement
// scratches; -1 when there is none.
int FirstDataPage(const TIdentityPages& pages);

// The first page that is not scratched and has a full class field; -1 when
// there is none.
int FirstRecordPage(const TIdentityPages& pages);

// The first page, from 0 on, that can take the record by programming alone;
// -1 when none can or EncodeIdentity refuses the record. Logs "Old: " and
// "New: " with the hex dumps of the first 16 bytes of the stored page and of
// the record for every page tried. Each page passed over is set to zero in
// the image only, as programming the record behind it will leave it.
int FindProgrammablePage(TIdentityPages& pages, const TIdentityLog& log, std::string_view classId,
                         int32_t batchId, int32_t vendorId);

} // namespace ostrel
