#pragma once

#include "KIVUnicodeString.h"

#include <cstddef>
#include <span>
#include <string_view>

// Files that the library writes. The operations return 0, or a negative value on failure; none throws or traces.

/// Creates or empties a file; "w" is the only mode. A path whose last part is a symbolic link is refused.
/// The descriptor is 0 exactly when it fails.
int KIVFOpen(const KIVUnicodeString& path, std::string_view mode, int* descriptor);
int KIVFWrite(int descriptor, std::span<const std::byte> bytes);
int KIVFClose(int descriptor);

/// Joins a directory and a file name with one '/'.
KIVUnicodeString KIVMakePath(std::string_view directory, std::string_view name);

namespace kiv {

/// Opens, writes and closes.
int WriteFile(const KIVUnicodeString& path, std::span<const std::byte> bytes);

/// Whether the path is a directory of the current user, and not a link to one.
bool IsOwnDirectory(std::string_view path);

} // namespace kiv
