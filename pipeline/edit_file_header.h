#pragma once
// The block of six lines that opens every edit file.

#include <string_view>

namespace sorrelin {

// The header block in UTF-8, each line ending in '\n'. Its last line ends with the page marker,
// so the header is closed like a page and the reader drops everything up to that first marker.
std::string_view editFileHeader();

}  // namespace sorrelin
