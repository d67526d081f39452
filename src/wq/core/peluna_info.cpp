/*
 * Supplies the fixed name and version texts, padded to equal width.
 */
#include "wq/core/peluna_info.hpp"

#include "common/fixedtext.hpp"

namespace peluna_info {

std::string PELUNA_NAME() { return ftext::Pad("PELUNA", 80); }
std::string PELUNA_VERSION() { return ftext::Pad("3.1.0-06", 80); }

}  // namespace peluna_info
