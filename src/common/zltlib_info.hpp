// Version texts printed in banners and reports, each blank-filled to 80
// characters; callers trim them before printing.
#pragma once

#include <string>

namespace zltlib_info {

std::string ZLTLIB_VERSION();
std::string ZLTLIB_BUILDDATE();
std::string IOLIB_VERSION();

}  // namespace zltlib_info
