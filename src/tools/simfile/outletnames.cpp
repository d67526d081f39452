/*
 * Finds the limit by building the series name with an empty outlet name; zero when that fixed part
 * alone fills kNameLen, as the subtraction is unsigned.
 */
#include "tools/simfile/outletnames.hpp"

#include "common/fixedtext.hpp"
#include "common/stringops.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace outletnames {

std::size_t MaxNameLength(std::string_view wordSymbol) {
  const std::string symbol(ftext::AdjustLTrim(stringops::AlphaNumString(ftext::AdjustLTrim(wordSymbol))));
  const std::size_t fixed = trsimio::OutflowNetCDFVarName("", symbol).size();
  return fixed < trsimio::kNameLen ? trsimio::kNameLen - fixed : 0;
}

}  // namespace outletnames
