#pragma once

#include <string>

/// A text in UTF-8.
using KIVUnicodeString = std::string;
