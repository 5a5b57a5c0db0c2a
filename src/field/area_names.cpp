#include "field/area_names.h"

void UpdatePlace() {}
