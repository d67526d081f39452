// Placeholder bodies until the organic components and chemical database
// readers are built: a geochemistry file that holds either section is
// refused with a clear message rather than read in part.
#include "tools/wqtext/geochemsections.hpp"

#include "common/stop.hpp"

namespace geochemsections {

bool READORGANICCOMPONENTS(listdirected::Input&, pnlayout::OrgCompConsts&) {
  zlt::Stop("READORGANICCOMPONENTS:  the organic components section is not yet supported");
}

std::string ReadChemicalDatabase(listdirected::Input&, DatabaseStores&) {
  zlt::Stop("readPelunaGeochem:  the chemical database section is not yet supported");
}

}  // namespace geochemsections
