#include "tools/wqtext/pelunabioconstpreproc.hpp"

#include <array>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/listdirected.hpp"
#include "common/stop.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace pelunaBioConstPreproc {

namespace {

// A section whose reader is not part of this build.
keywordfile::SectionResult NotAvailable(std::string_view keyword) {
  zlt::Stop("READPELUNACONSTANTS: the " + std::string(keyword) +
            " section of the biological constants file cannot be read yet: its reader is not part of this "
            "build.");
}

keywordfile::Section Pending(std::string_view keyword) {
  return {keyword, {}, keywordfile::SecondWord::Any, [keyword] { return NotAvailable(keyword); }};
}

}  // namespace

bool READPELUNACONSTANTS(const std::string& fileName) {
  listdirected::Input file;
  const int status = file.Open(fileName);
  if (status != 0) {
    auto& out = zlt::Out();
    out << " Error while attempting to open " << fileName << '\n';
    out << "    IOSTAT = " << ffmt::I(status, 5) << '\n';
    return false;
  }
  const std::array<keywordfile::Section, 8> sections{
      Pending("LIGHT"),    Pending("PHYTOPLANKTON"), Pending("JELLYFISH"), Pending("ZOOPLANKTON"),
      Pending("FISH"),     Pending("BENTHIC"),       Pending("PATHOGEN"),  Pending("PATHOGEN/MICROBIAL"),
  };
  keywordfile::WalkSections(file, fileName, sections);
  file.Close();
  return true;
}

}  // namespace pelunaBioConstPreproc
