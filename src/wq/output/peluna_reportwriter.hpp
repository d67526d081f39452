// Line writing shared by the text reports of the water-quality model: a
// layout and its items become one or more lines of a stream; names are
// written at their declared length, trailing blanks included.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "common/fortranformat.hpp"

namespace peluna_fileio {

// A text of a declared length (shorter texts count as padded with blanks).
struct Padded {
  std::string_view text;
  int length;
};

class ReportWriter {
 public:
  explicit ReportWriter(std::ostream& out) : out_(out), buffer_(own_) {}
  // Lines are put together in `buffer`, which the caller keeps from one use to the next.
  ReportWriter(std::ostream& out, std::string& buffer) : out_(out), buffer_(buffer) {}
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // The lines that the layout gives for the items.
  template <typename... Items>
  void Line(std::string_view layout, const Items&... items) {
    const ffmt::Format format(layout);
    buffer_.clear();
    ffmt::FormatWriter w(format, buffer_);
    (Put(w, items), ...);
    w.End();
    out_ << buffer_;
  }
  // A text as it is, on a line of its own.
  void Text(std::string_view text) { out_ << text << '\n'; }
  void Empty(int lines = 1) {
    for (int i = 0; i < lines; ++i) out_ << '\n';
  }
  // A line of hyphens.
  void Rule(int width = 47) { out_ << std::string(static_cast<std::size_t>(width), '-') << '\n'; }
  std::ostream& stream() { return out_; }

 private:
  template <typename T>
  static void Put(ffmt::FormatWriter& w, const T& item) {
    w.Put(item);
  }
  static void Put(ffmt::FormatWriter& w, const Padded& item) { w.Put(item.text, item.length); }

  std::ostream& out_;
  std::string own_;
  std::string& buffer_;
};

}  // namespace peluna_fileio
