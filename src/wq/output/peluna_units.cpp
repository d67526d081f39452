#include "wq/output/peluna_units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace peluna_units {

// One open file: a stream buffer over the file descriptor that checks the
// record length as text arrives, truncates a Keep or Old file when its first
// text reaches the file, and stops the run on a failed write.
class OutputFile final : public std::streambuf {
 public:
  OutputFile(int fd, std::string name, int recordLength, bool truncatePending)
      : fd_(fd), name_(std::move(name)), recordLength_(recordLength), truncatePending_(truncatePending) {
    stream_.exceptions(std::ios::badbit);  // a stop raised while writing goes on to the caller
  }
  ~OutputFile() override {
    const int error = DrainQuietly();
    ::close(fd_);
    if (error != 0) std::cerr << Diagnostic(error) << '\n';
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return stream_; }

  void Flush() {
    const int error = DrainQuietly();
    if (error != 0) zlt::StopUntested(Diagnostic(error));
  }

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    Take(&c, 1);
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Take(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 15;

  std::string Diagnostic(int error) const {
    return "Write error on " + name_ + ": " + std::generic_category().message(error);
  }

  void Take(const char* s, std::size_t n) {
    if (recordLength_ > 0) {
      for (std::size_t i = 0; i < n; ++i) {
        column_ = s[i] == '\n' ? 0 : column_ + 1;
        if (column_ > recordLength_) {
          zlt::StopUntested("Write error on " + name_ + ": a line longer than the record length of " +
                            ffmt::I0(recordLength_) + " characters");
        }
      }
    }
    while (n > 0) {
      if (used_ == kBufferSize) Flush();
      const std::size_t part = std::min(n, kBufferSize - used_);
      std::memcpy(buffer_.get() + used_, s, part);
      used_ += part;
      s += part;
      n -= part;
    }
  }

  // Writes the buffer out; 0 or the system's error number.
  int DrainQuietly() noexcept {
    if (used_ == 0) return 0;
    if (truncatePending_) {
      if (::ftruncate(fd_, 0) != 0) {
        used_ = 0;
        return errno;
      }
      truncatePending_ = false;
    }
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        used_ = 0;  // what could not be written is lost; the stop reports it
        return error;
      }
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return 0;
  }

  int fd_;
  std::string name_;
  int recordLength_;
  bool truncatePending_;
  int column_ = 0;  // characters of the line being written
  // Not cleared: only what has been written into it is ever read.
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t used_ = 0;
  std::ostream stream_{this};
};

namespace {

// Opens path as mode asks; the descriptor, or -1 with errno set.
int OpenDescriptor(const std::filesystem::path& path, Mode mode) {
  constexpr int kMask = 0666;  // less the process's umask
  switch (mode) {
    case Mode::Replace:
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
      return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kMask);
    case Mode::Append:
      return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kMask);
    case Mode::Keep:
      return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kMask);
    case Mode::Old:
      return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  errno = EINVAL;
  return -1;
}

}  // namespace

Units::Units(std::filesystem::path dir) : dir_(std::move(dir)), discard_(std::make_unique<std::ostream>(nullptr)) {}

Units::~Units() = default;  // each OutputFile flushes and closes itself

int Units::CreateOutputFolders() {
  for (std::string_view folder : {kSeriesFolder, kSedimentFolder}) {
    std::error_code ec;
    std::filesystem::create_directories(dir_ / folder, ec);
    if (ec) return ec.value();
  }
  return 0;
}

int Units::MarkUnfinished() {
  const UnitId id = Id(kUnfinishedMarker);
  const int error = Open(id, Mode::Replace);
  if (error != 0) return error;
  Write(id,
        "The run that writes the series in this folder has not ended normally: it is still running, or it was\n"
        "killed or stopped. Their last rows may be missing or cut short. The run removes this file when it ends.\n");
  Close(id);
  return 0;
}

void Units::ClearUnfinished() {
  std::error_code ec;
  std::filesystem::remove(Path(kUnfinishedMarker), ec);
}

UnitId Units::Id(std::string_view name) {
  const std::filesystem::path path = Path(name);
  // Both lexically normal: the same path is the same text, and the texts
  // compare far more cheaply than the paths' parts do.
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    if (entries_[k].path.native() == path.native()) return UnitId{static_cast<int>(k)};
  }
  entries_.push_back(Entry{std::string(name), path, nullptr});
  return UnitId{static_cast<int>(entries_.size() - 1)};
}

std::filesystem::path Units::Path(std::string_view name) const { return (dir_ / name).lexically_normal(); }

Units::Entry* Units::Find(UnitId id) {
  return id.valid() && static_cast<std::size_t>(id.index) < entries_.size() ? &entries_[static_cast<std::size_t>(id.index)]
                                                                            : nullptr;
}

const Units::Entry* Units::Find(UnitId id) const { return const_cast<Units*>(this)->Find(id); }

std::string_view Units::Name(UnitId id) const {
  const Entry* e = Find(id);
  return e != nullptr ? std::string_view(e->name) : std::string_view();
}

int Units::Open(UnitId id, Mode mode, int recordLength) {
  Entry* e = Find(id);
  if (e == nullptr) return EINVAL;
  Close(id);
  const int fd = OpenDescriptor(e->path, mode);
  if (fd < 0) return errno;
  const bool truncatePending = mode == Mode::Keep || mode == Mode::Old;
  e->file = std::make_unique<OutputFile>(fd, e->name, std::max(recordLength, 0), truncatePending);
  return 0;
}

bool Units::IsOpen(UnitId id) const {
  const Entry* e = Find(id);
  return e != nullptr && e->file != nullptr;
}

std::ostream& Units::Stream(UnitId id) {
  Entry* e = Find(id);
  if (e == nullptr || e->file == nullptr) return *discard_;
  return e->file->stream();
}

void Units::Write(UnitId id, std::string_view text) {
  Entry* e = Find(id);
  if (e != nullptr && e->file != nullptr) e->file->stream().write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Units::Flush(UnitId id) {
  Entry* e = Find(id);
  if (e != nullptr && e->file != nullptr) e->file->Flush();
}

void Units::Close(UnitId id) {
  Entry* e = Find(id);
  if (e == nullptr || e->file == nullptr) return;
  // Closed even when the flush fails, so the stop that follows does not try again.
  std::unique_ptr<OutputFile> file = std::move(e->file);
  file->Flush();
}

void Units::CloseAll() {
  for (std::size_t k = 0; k < entries_.size(); ++k) Close(UnitId{static_cast<int>(k)});
}

}  // namespace peluna_units
