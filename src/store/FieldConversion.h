#pragma once

#include "Schema.h"

#include <QVariant>

namespace orvane {

// Converts a value to a field's declared type as the engine does on writing: a number into a text
// field stores its text; a text into a number or date field must read wholly as one. Throws DbError
// (3421, data type conversion) for a value that cannot be converted; never stores something else.
QVariant convertForField(const FieldDef& field, const QVariant& value);

} // namespace orvane
