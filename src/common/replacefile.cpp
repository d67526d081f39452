#include "common/replacefile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zlt {

namespace {

namespace fs = std::filesystem;

// Temporary files of a target are named "." + target name + ".tmp." + six
// characters chosen by mkstemp, in the target's folder.
constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::size_t kUniqueChars = 6;

std::string TempPrefix(const fs::path& target) {
  // Appended piece by piece: a literal + string chain draws a false alarm
  // from some optimising compilers.
  std::string prefix(1, '.');
  prefix.append(target.filename().string()).append(kTempInfix);
  return prefix;
}

fs::path FolderOf(const fs::path& target) {
  fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// True when `fd` still names the file at `path` (nobody removed it between
// its creation and its lock).
bool SameFile(int fd, const std::string& path) {
  struct stat byFd {};
  struct stat byPath {};
  return fstat(fd, &byFd) == 0 && stat(path.c_str(), &byPath) == 0 && byFd.st_dev == byPath.st_dev &&
         byFd.st_ino == byPath.st_ino;
}

}  // namespace

ReplaceFile::ReplaceFile(std::string target) : target_(std::move(target)) {}

ReplaceFile::~ReplaceFile() {
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
  Release();
}

void ReplaceFile::Release() {
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
}

int ReplaceFile::RemoveStaleTemporaries(const std::string& target) {
  const fs::path path(target);
  const std::string prefix = TempPrefix(path);
  std::error_code ec;
  fs::directory_iterator it(FolderOf(path), ec);
  if (ec) return 0;
  int removed = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string candidate = it->path().string();
    const int fd = open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A living writer holds its lock; a killed one left the file unlocked.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, candidate) && unlink(candidate.c_str()) == 0) ++removed;
    close(fd);
  }
  return removed;
}

bool ReplaceFile::Prepare() {
  RemoveStaleTemporaries(target_);
  const fs::path target(target_);
  const fs::path folder = target.parent_path();
  std::string pattern = folder.empty() ? std::string() : folder.string();
  if (!pattern.empty()) pattern.push_back('/');
  pattern.append(TempPrefix(target)).append(kUniqueChars, 'X');
  // A run that cleans up at the same moment may remove the new file before
  // it is locked; then another name is taken.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX) != 0 || !SameFile(fd, name.data())) {
      close(fd);
      continue;
    }
    // mkstemp makes the file private; give it the permissions of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    Release();
    lockFd_ = fd;
    temp_ = name.data();
    return true;
  }
  return false;
}

bool ReplaceFile::CopyTargetToTemporary() {
  std::error_code ec;
  std::filesystem::copy_file(target_, temp_, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

bool ReplaceFile::Commit() {
  if (temp_.empty()) return false;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  Release();
  return true;
}

}  // namespace zlt
