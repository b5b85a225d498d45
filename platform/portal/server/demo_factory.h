// The demonstration factory that --init-demo puts into a new database: a
// site with stations, three board kinds (identified by 1-Wire, by barcode,
// and a test board whose programme records board-side test results), open
// and closed assembly batches, a test programme for each kind with elements of
// every TestElementKind, tests with instructions, station configurations,
// equipment classes with their usages, programming files and pictures, and a
// few registered boards with results.
#pragma once

#include "platform/portal/server/portal_store.h"

namespace ostrel {

// Writes the factory in one transaction; `owner` owns every record.
void CreateDemoFactory(IPortalStore& store, const TAccount& owner, TDateTime now);

} // namespace ostrel
