#pragma once

namespace db {
class Database;
}

namespace gallery {

// Creates the gallery's temporary tables (g_*) on the connection, filled
// with data like the cold store's: inventories, addresses by chamber, a
// count comparison, a count closing with label reads, accounting
// inconsistencies, products for a multi-select search, one record for the
// controls.
void createDemoData(db::Database& database);

} // namespace gallery
