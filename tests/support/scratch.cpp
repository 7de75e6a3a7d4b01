/*
 * Creates a randomly named temporary folder and moves the whole process into it; destruction moves
 * back and deletes it. As the working directory is shared, scratch folders must be destroyed in
 * reverse order of creation.
 */
#include "scratch.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

Scratch::Scratch()
{
    previous_ = std::filesystem::current_path();
    std::mt19937_64 random(static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("qv-test-" + std::to_string(random()));
        // False means that the name is already taken, so another number is tried; other errors
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            std::filesystem::current_path(path_);
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

Scratch::~Scratch()
{
    // The error_code overloads report failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> Scratch::Files() const
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    return names;
}

std::string ReadFile(const std::filesystem::path &path)
{
    // A file that cannot be opened reads as "", and binary mode keeps line ends as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}
