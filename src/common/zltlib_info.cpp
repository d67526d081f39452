/*
 * Two of the texts are constants; the third is asked of the netCDF wrapper at each call.
 */
#include "common/zltlib_info.hpp"

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"

namespace zltlib_info {

std::string ZLTLIB_VERSION() { return ftext::Pad("4.0.0-35", 80); }
std::string ZLTLIB_BUILDDATE() { return ftext::Pad("2006-11-27T09:16+0800", 80); }
std::string IOLIB_VERSION() { return ftext::Pad(nc::LibraryVersion(), 80); }

}  // namespace zltlib_info
