#pragma once
#include <string>

namespace sorrelin::platform {

// The user's home directory, or an empty string when it cannot be determined.
std::string homeDirectory();

}  // namespace sorrelin::platform
