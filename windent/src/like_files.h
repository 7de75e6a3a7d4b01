// The files whose style --like takes: each one named, and the C and C++
// files of each folder named.
#ifndef WINDENT_LIKE_FILES_H
#define WINDENT_LIKE_FILES_H

#include <string>
#include <vector>

namespace windent {

// At most this many files are read, spread over a folder's names, so that
// a large folder costs no more than a small one.
const size_t kMaxLikeFiles = 16;

// Expands `paths` into files: a folder gives its own C and C++ files (by
// name, in name order, not its subfolders), never `input` itself. Returns
// false with `error` set when a path cannot be read or a folder holds no
// such file.
bool LikeFiles(const std::vector<std::string> &paths, const std::string &input, std::vector<std::string> *files,
               std::string *error);

// The folder of the one file `paths` names, "." for a bare name; empty
// when they name a folder, the standard input or more than one path.
std::string FolderOfLoneFile(const std::vector<std::string> &paths);

// How much of each model to read, given how much each holds: a small
// file is read whole and what it leaves goes to the larger ones, so that
// the models fill `budget` between them, each getting as even a share as
// their sizes allow.
std::vector<size_t> SampleShares(const std::vector<size_t> &sizes, size_t budget);

} // namespace windent

#endif
