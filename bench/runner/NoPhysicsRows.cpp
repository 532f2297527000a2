/*
 * Gives the runner a table without physics rows.
 */
#include "Rows.h"

namespace bench {

// Link either this or PhysicsRows.cpp; both define this function.
std::vector<bench::Row> PhysicsRows() { return {}; }

}  // namespace bench
