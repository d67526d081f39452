#include "tools/wqtext/constgroupwriter.hpp"

#include <netcdf.h>

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "common/console.hpp"
#include "common/zltmethods.hpp"

namespace constgroupwriter {

namespace {

bool Checked(int status, const std::string& reporter) {
  zltmethods::CheckNetCDFStatus(status, reporter, std::nullopt);
  return status == NC_NOERR;
}

// The character length of a text variable: its fastest dimension.
int TextWidth(const pnlayout::Shape& shape) {
  const pnlayout::Dim dim = shape.dims[shape.rank - 1U];
  const auto index = static_cast<std::size_t>(dim);
  const auto fixed = pnlayout::FixedDimensions();
  return index < fixed.size() ? fixed[index].length : pnlayout::GroupDimension(dim).length;
}

bool PutTexts(int ncid, int varId, const pnlayout::ConstVariable& v, std::span<const std::string> texts) {
  const auto width = static_cast<std::size_t>(TextWidth(v.shape));
  std::string chars;
  chars.reserve(texts.size() * width);
  for (const std::string& text : texts) {
    if (text.size() > width) {
      zlt::Out() << " WriteConstGroup: the text '" << text << "' of " << v.name << " is longer than its " << width
                 << " characters\n";
      return false;
    }
    chars.append(text).append(width - text.size(), ' ');
  }
  return Checked(nc_put_var_text(ncid, varId, chars.data()), "NF_PUT_VAR_TEXT " + std::string(v.name));
}

}  // namespace

bool WriteConstGroup(int ncid, const pnlayout::ConstGroup& group, const pnlayout::Constants& constants) {
  // The bindings hand out writable slots; they are only read here.
  auto& record = const_cast<pnlayout::Constants&>(constants);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  for (const pnlayout::ConstVariable& v : group.variables) {
    if (std::holds_alternative<std::monostate>(v.field)) continue;
    const std::string name(v.name);
    int varId = -1;
    if (!Checked(nc_inq_varid(ncid, name.c_str(), &varId), "NF_INQ_VARID " + name)) return false;
    bool written = false;
    if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
      written = Checked(nc_put_var_float(ncid, varId, (*f)(record).data()), "NF_PUT_VAR_REAL " + name);
    } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
      written = Checked(nc_put_var_int(ncid, varId, (*i)(record).data()), "NF_PUT_VAR_INT " + name);
    } else {
      written = PutTexts(ncid, varId, v, std::get<pnlayout::TextSlots>(v.field)(record));
    }
    if (!written) return false;
  }
  return true;
}

}  // namespace constgroupwriter
