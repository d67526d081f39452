// The biologically active chemical components: their number, names and
// per-group tables from the OrgComp constants.
#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "wq/input/peluna_input_constants.hpp"
#include "wq/simfile/pnlayout.hpp"

namespace peluna_input::copy {

namespace pp = peluna_params;

namespace {

// The characters of a component name that the model's identifiers leave
// for it ("I" + name + "_" + group code within ten characters).
constexpr std::size_t kOrgCompNameLength = 5;

static_assert(pnlayout::kOrgCompMaxComponents == pp::kMaxOrgComps && pnlayout::kOrgCompGroups == pp::kNumPhytoGroups,
              "the store's tables have the record's shape");

}  // namespace

// The names, then rows 0..noch-1 of the six tables; rows beyond noch stay
// as they were (0 once per run). A refused count or name copies nothing.
bool OrgComp(const ConstantsTarget& t) {
  const pnlayout::OrgCompConsts& r = t.constants.orgComp;
  pp::OrgCompParams& p = t.params.orgComp;
  if (!OrgCompNames(r.noch, r.aoch, p)) return false;
  for (int g = 0; g < pp::kNumPhytoGroups; ++g) {
    for (int c = 0; c < p.noch; ++c) {
      const std::size_t slot = pnlayout::OrgCompSlot(c + 1, g + 1);
      p.KX(c, g) = r.KX[slot];
      p.UXmax(c, g) = r.UXmax[slot];
      p.OrgCompIXmax(c, g) = r.IXmax[slot];
      p.OrgCompIXmin(c, g) = r.IXmin[slot];
      p.Xo(c, g) = r.Xo[slot];
      p.ChmLimitationModel(c, g) = r.ChmLimitationModel[slot];
    }
  }
  return true;
}

bool OrgCompNames(int noch, std::span<const std::string> names, pp::OrgCompParams& orgComp) {
  auto& out = zlt::Out();
  const std::size_t n = noch > 0 ? static_cast<std::size_t>(noch) : 0;
  if (n > pp::kMaxOrgComps || n > names.size()) {
    out << "  WQCONST_SIMFILE_ORGCHM:  noch = " << ffmt::I0(noch) << " is more than the "
        << ffmt::I0(pp::kMaxOrgComps) << " components the constants hold\n";
    return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view name = ftext::TrimRight(names[k]);
    if (name.size() > kOrgCompNameLength) {
      out << "  WQCONST_SIMFILE_ORGCHM:  component name '" << name << "' is longer than "
          << ffmt::I0(static_cast<long long>(kOrgCompNameLength)) << " characters\n";
      return false;
    }
  }
  orgComp.noch = noch;
  orgComp.listOfOrgComps.clear();
  for (std::size_t k = 0; k < n; ++k) {
    orgComp.listOfOrgComps.push_back(ftext::Pad(ftext::TrimRight(names[k]), pnlayout::kNameWidth));
  }
  return true;
}

}  // namespace peluna_input::copy
