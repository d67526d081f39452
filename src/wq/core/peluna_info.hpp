// Name and version of the water-quality model for the driver's banner.
#pragma once

#include <string>

namespace peluna_info {

// 80-character blank-padded texts.
std::string PELUNA_NAME();
std::string PELUNA_VERSION();

}  // namespace peluna_info
