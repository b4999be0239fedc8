#pragma once
// A local file that holds something secret (the tables of the stored FTP
// password): read only when it is a regular file of this user that no one
// else may read or write, and never through a symbolic link.
#include <string>

namespace kv {

enum class PrivateFileStatus {
  kOk,
  kMissing,
  kOpenToOthers,  // another user may read or write it, or it is not ours
  kError,         // not a regular file, or it cannot be read
};

PrivateFileStatus ReadPrivateFile(const std::string& hostPath, std::string& bytes);

}  // namespace kv
