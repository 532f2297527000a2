// The rows of the runner's table.
#pragma once
#include <vector>

#include "PairRunner.h"

namespace bench {

std::vector<Row> RuntimeRows();
std::vector<Row> PhysicsRows();  // empty without Bullet

}  // namespace bench
