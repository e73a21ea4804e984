#pragma once

#include "text/WrittenFields.h"

// The kind of a written vehicle category: exactly one of the six raw values.
FieldKind vehicleCategoryField();
