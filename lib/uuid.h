#pragma once

#include <QString>

namespace Uuid {
// A random version-4 UUID from the cryptographically secure random source, as 36
// lower-case characters in the 8-4-4-4-12 form. Throws AppException when the random
// source fails.
QString generateV4();
} // namespace Uuid
