#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The name under which a user's changed copy of a document is kept before a fresh
// copy replaces it: same stem and extension, marked as the earlier copy with the
// time it was last changed. Attempts after the first get a running number, so that
// a name already taken is never reused.
std::string EarlierCopyName(std::string_view fileName, const std::tm& modified, int attempt);
