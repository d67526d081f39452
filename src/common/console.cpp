#include "common/console.hpp"

#include <array>
#include <iostream>
#include <streambuf>

#include "common/stop.hpp"

namespace zlt {

namespace {

// Passes bytes on as TerminalSafe does, one at a time, holding the bytes of
// a UTF-8 character until it is complete.
class SafeBytes {
 public:
  template <typename Emit>
  void Put(unsigned char b, Emit&& emit) {
    if (need_ > 0) {
      if (b >= 0x80 && b <= 0xBF) {
        held_[count_++] = b;
        if (--need_ == 0) Release(emit);
        return;
      }
      Escape(emit);  // a broken character; the byte is judged on its own
    }
    if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      emit(static_cast<char>(b));
    } else if (b >= 0xC2 && b <= 0xF4) {
      held_[0] = b;
      count_ = 1;
      need_ = b <= 0xDF ? 1 : (b <= 0xEF ? 2 : 3);
    } else {
      EscapeByte(b, emit);
    }
  }
  // Escapes the bytes of an unfinished character.
  template <typename Emit>
  void Finish(Emit&& emit) {
    if (need_ > 0) Escape(emit);
  }

 private:
  template <typename Emit>
  static void EscapeByte(unsigned char b, Emit&& emit) {
    constexpr char kHex[] = "0123456789abcdef";
    emit('\\');
    emit('x');
    emit(kHex[b >> 4]);
    emit(kHex[b & 0xF]);
  }
  // A complete sequence passes when it is the shortest form of a character
  // that is neither a C1 control (U+0080-U+009F, which terminals may take
  // as the start of a command), a surrogate nor beyond U+10FFFF.
  template <typename Emit>
  void Release(Emit&& emit) {
    static constexpr std::array<unsigned, 4> kLeadMask{0x7F, 0x1F, 0x0F, 0x07};
    static constexpr std::array<unsigned, 4> kLeast{0x0, 0xA0, 0x800, 0x10000};
    const auto n = static_cast<std::size_t>(count_);
    unsigned cp = held_[0] & kLeadMask[n - 1];
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (held_[k] & 0x3Fu);
    if (cp < kLeast[n - 1] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      for (std::size_t k = 0; k < n; ++k) EscapeByte(held_[k], emit);
    } else {
      for (std::size_t k = 0; k < n; ++k) emit(static_cast<char>(held_[k]));
    }
    count_ = 0;
  }
  template <typename Emit>
  void Escape(Emit&& emit) {
    for (int k = 0; k < count_; ++k) EscapeByte(held_[static_cast<std::size_t>(k)], emit);
    count_ = 0;
    need_ = 0;
  }

  std::array<unsigned char, 4> held_{};
  int count_ = 0;
  int need_ = 0;
};

// The filter in front of standard output.
class TerminalSafeBuffer : public std::streambuf {
 public:
  explicit TerminalSafeBuffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    Take(traits_type::to_char_type(ch));
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize k = 0; k < n; ++k) Take(s[k]);
    return n;
  }
  int sync() override {
    bytes_.Finish([this](char c) { target_->sputc(c); });
    return target_->pubsync();
  }

 private:
  void Take(char c) {
    bytes_.Put(static_cast<unsigned char>(c), [this](char out) { target_->sputc(out); });
  }

  std::streambuf* target_;
  SafeBytes bytes_;
};

std::ostream& SafeStandardOutput() {
  static TerminalSafeBuffer buffer(std::cout.rdbuf());
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream* gOut = nullptr;
std::ostream* gRunLog = nullptr;

// A stream that swallows everything.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};
std::ostream& NullStream() {
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}
}  // namespace

std::ostream& RunLog() { return gRunLog != nullptr ? *gRunLog : NullStream(); }

void StopReport::WriteToRunLog() {
  RunLog() << text_.str();
  logged_ = true;
}

void StopReport::Stop(std::string_view message) {
  if (!logged_) WriteToRunLog();
  zlt::Stop(message, text_.str());
}

RunLogScope::RunLogScope(std::ostream& log) : previous_(gRunLog) { gRunLog = &log; }

RunLogScope::~RunLogScope() { gRunLog = previous_; }

std::ostream& Out() { return gOut != nullptr ? *gOut : SafeStandardOutput(); }

std::string TerminalSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  SafeBytes bytes;
  auto emit = [&safe](char c) { safe.push_back(c); };
  for (char c : text) bytes.Put(static_cast<unsigned char>(c), emit);
  bytes.Finish(emit);
  return safe;
}

CaptureOut::CaptureOut() : previous_(gOut) { gOut = &buffer_; }

CaptureOut::~CaptureOut() { gOut = previous_; }

}  // namespace zlt
