/*
 * Turns the paths given as style models into a bounded list of files and divides a reading budget
 * among them. LikeFiles collects the paths in the order given, has FolderFiles list each folder,
 * and thins the joined list at the end. SampleShares comes later, once the caller knows how much
 * text each file gave. No state is kept between calls.
 */
#include "like_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace windent {
namespace {

namespace fs = std::filesystem;

bool IsSourceName(const fs::path &path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char *const kExtensions[] = {".c",   ".h",   ".cc",  ".cp",  ".cpp", ".cxx", ".c++",
                                              ".hh",  ".hp",  ".hpp", ".hxx", ".h++", ".ipp", ".inl", ".tcc"};
    for (const char *known : kExtensions)
        if (ext == known)
            return true;
    return false;
}

bool SameFile(const fs::path &a, const std::string &input)
{
    if (input == "-")
        return false;
    std::error_code ec;
    // Compares the files themselves, not the spelling of their paths; on an error this gives
    // false, so the entry stays in the list.
    return fs::equivalent(a, fs::path(input), ec);
}

bool FolderFiles(const std::string &folder, const std::string &input, std::vector<std::string> *files,
                 std::string *error)
{
    std::error_code ec;
    std::vector<std::string> names;
    // A failed open or step sets ec and ends the loop, to be reported below. typeError is
    // separate, so an entry whose type cannot be read is merely skipped.
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (IsSourceName(it->path()) && it->is_regular_file(typeError) && !SameFile(it->path(), input))
            names.push_back(it->path().string());
    }
    if (ec) {
        *error = folder + ": cannot read: " + ec.message();
        return false;
    }
    if (names.empty()) {
        *error = folder + ": holds no C or C++ file";
        return false;
    }
    // Directory order is unspecified; sorting makes the later pick repeatable.
    std::sort(names.begin(), names.end());
    files->insert(files->end(), names.begin(), names.end());
    return true;
}

} // namespace

bool LikeFiles(const std::vector<std::string> &paths, const std::string &input, std::vector<std::string> *files,
               std::string *error)
{
    std::vector<std::string> all;
    for (const std::string &path : paths) {
        std::error_code ec;
        if (fs::is_directory(fs::path(path), ec)) {
            if (!FolderFiles(path, input, &all, error))
                return false;
        } else {
            all.push_back(path);  // read as any file: its errors name it
        }
    }
    files->clear();
    const size_t n = all.size();
    const size_t take = std::min(n, kMaxLikeFiles);
    // Spreads the picks evenly: of 40 files, 16 are taken, at 0, 2, 5, 7 and so on to 37. Up to 16
    // files are all kept.
    for (size_t i = 0; i < take; ++i)
        files->push_back(all[i * n / take]);
    return true;
}

std::string FolderOfLoneFile(const std::vector<std::string> &paths)
{
    std::error_code ec;
    // The standard input ("-") has no folder.
    if (paths.size() != 1 || paths[0] == "-" || fs::is_directory(fs::path(paths[0]), ec))
        return std::string();
    const fs::path parent = fs::path(paths[0]).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::vector<size_t> SampleShares(const std::vector<size_t> &sizes, size_t budget)
{
    std::vector<size_t> order(sizes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    std::vector<size_t> shares(sizes.size());
    size_t left = budget;
    // Going from the smallest up passes on what a small file leaves: sizes 10, 100, 50 with budget
    // 120 get 10, 60, 50.
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t even = left / (order.size() - k);
        shares[order[k]] = std::min(sizes[order[k]], even);
        left -= shares[order[k]];
    }
    return shares;
}

} // namespace windent
