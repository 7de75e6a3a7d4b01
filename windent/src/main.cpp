// windent: re-indents C-family source. The editor module starts it as
// "windent.exe INPUT OUTPUT" in the editor's current directory.
//
// The input is read in pieces: first a bounded sample, which decides the
// style before any output exists, then the rest, re-indented as it comes,
// so that memory stays bounded whatever the size of the input.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fileio.h"
#include "heap_pages.h"
#include "indenter.h"
#include "inference.h"
#include "like_files.h"
#include "options.h"
#include "recognise.h"

namespace {

const char kProfile[] = ".windent";
const size_t kPiece = 1 << 20;

int Usage(const std::string &message)
{
    std::fprintf(stderr, "windent: %s\nTry 'windent --help' for more information.\n", message.c_str());
    return 2;
}

// The file layer's messages name the file and say what failed.
int Failure(const std::string &error)
{
    std::fprintf(stderr, "windent: %s\n", error.c_str());
    return 1;
}

// Reads until `text` holds `limit` bytes or the input ends; `*ended` tells which.
bool ReadSample(fileio::InputStream &in, size_t limit, std::string *text, bool *ended, std::string *error)
{
    text->resize(limit);
    size_t have = 0;
    *ended = false;
    while (have < limit) {
        const long long got = in.Read(&(*text)[have], limit - have, error);
        if (got < 0)
            return false;
        if (got == 0) {
            *ended = true;
            break;
        }
        have += static_cast<size_t>(got);
    }
    text->resize(have);
    return true;
}

// How a --like path failed: a file or folder that cannot be read, or a
// file that is no model.
enum class ModelFault { None, Unreadable, NotSource };

// The style of the --like files, each read as far as its share of one
// sample, so that several cost what one does. Only C and C++ is a model:
// a file named that is not stops the run, as a style read from prose or
// another language would be no one's; a folder's file that is not (it was
// taken by its name alone) is left out. Where `untold` is given, it gets
// the settings that the files show nothing of.
ModelFault InferFromFiles(const std::vector<std::string> &like, const windent::Options &options,
                          windent::Style *style, bool *shows, unsigned *untold, std::string *error)
{
    std::vector<std::string> files;
    if (!windent::LikeFiles(like, options.files[0], &files, error))
        return ModelFault::Unreadable;
    std::vector<std::string> texts;
    std::vector<windent::Sample> samples;
    std::vector<size_t> sizes;
    for (const std::string &file : files) {
        fileio::InputStream in;
        std::string text;
        windent::Sample sample;
        if (!in.Open(file, error) || !ReadSample(in, windent::kSampleSize, &text, &sample.whole, error))
            return ModelFault::Unreadable;
        const windent::Recognition recognition = windent::RecogniseCFamily(text);
        if (!recognition.accepted) {
            if (std::find(like.begin(), like.end(), file) == like.end())
                continue;
            *error = "--like " + file + ": " + recognition.reason;
            return ModelFault::NotSource;
        }
        sizes.push_back(text.size());
        texts.push_back(std::move(text));
        samples.push_back(sample);
    }
    if (texts.empty()) {
        *error = like.front() + ": holds no C or C++ file";
        return ModelFault::Unreadable;
    }
    // The views are taken once texts no longer moves.
    const std::vector<size_t> shares = windent::SampleShares(sizes, windent::kSampleSize);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].whole = samples[i].whole && shares[i] == sizes[i];
        samples[i].text = std::string_view(texts[i]).substr(0, shares[i]);
    }
    *style = windent::InferStyle(samples, options.style, options.set, untold);
    *shows = windent::ShowsIndentation(samples);
    if (untold != nullptr)
        *untold &= ~options.set;
    return ModelFault::None;
}

ModelFault InferFromModels(const windent::Options &options, windent::Style *style, std::string *error)
{
    bool shows = false;
    unsigned untold = 0;
    const std::string folder = windent::FolderOfLoneFile(options.like);
    const ModelFault fault =
        InferFromFiles(options.like, options, style, &shows, folder.empty() ? nullptr : &untold, error);
    if (fault != ModelFault::None)
        return fault;
    windent::Style folderStyle;
    std::string folderError;
    if (shows) {
        // One file named alone stands for its project, and may show nothing
        // of a setting that the project's other files do (it has no switch,
        // no namespace): the C and C++ files beside it choose those, and
        // only those.
        if (folder.empty() || untold == 0)
            return fault;
        windent::Options told = options;
        told.style = *style;
        told.set = options.set | ~untold;
        if (InferFromFiles({folder}, told, &folderStyle, &shows, nullptr, &folderError) == ModelFault::None)
            *style = folderStyle;
        else
            std::fprintf(stderr, "windent: warning: %s: what %s shows nothing of has its default\n",
                         folderError.c_str(), options.like.front().c_str());
        return fault;
    }
    if ((options.set & windent::kSetIndentWidth) != 0)
        return fault;
    // A model with no indented line (a header of declarations and macros)
    // shows nothing of the width. One file named alone stands for its
    // project: the C and C++ files beside it then give the style, and
    // that is said, as the user named a file.
    if (!folder.empty()) {
        if (InferFromFiles({folder}, options, &folderStyle, &shows, nullptr, &folderError) == ModelFault::None &&
            shows) {
            std::fprintf(stderr,
                         "windent: warning: no line of %s is indented: the style is that of the C and C++ files "
                         "in its folder, %s\n",
                         options.like.front().c_str(), folder.c_str());
            *style = folderStyle;
            return ModelFault::None;
        }
        if (!folderError.empty())
            std::fprintf(stderr, "windent: warning: %s\n", folderError.c_str());
    }
    std::fprintf(stderr, "windent: warning: no line of the --like files is indented: the indentation width is "
                         "the default, %d columns\n", style->indentWidth);
    return ModelFault::None;
}

int Run(const windent::Options &options)
{
    std::string error;
    const std::string &input = options.files[0];
    fileio::InputStream in;
    if (!in.Open(input, &error))
        return Failure(error);
    std::string sample;
    bool ended = false;
    if (!ReadSample(in, windent::kSampleSize, &sample, &ended, &error))
        return Failure(error);

    if (!options.printStyle) {
        const windent::Recognition recognition = windent::RecogniseCFamily(sample);
        if (!recognition.accepted) {
            std::fprintf(stderr, "windent: %s: left unchanged: %s\n", input == "-" ? "standard input" : input.c_str(),
                         recognition.reason.c_str());
            return 3;
        }
    }

    windent::Style style;
    if (!options.like.empty()) {
        switch (InferFromModels(options, &style, &error)) {
        case ModelFault::None:
            break;
        case ModelFault::Unreadable:
            return Failure(error);
        case ModelFault::NotSource:
            return Usage(error);
        }
    } else {
        style = windent::InferStyle(sample, ended, options.style, options.set);
    }
    if (options.printStyle) {
        std::fputs(windent::DescribeStyle(style).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const std::string &output = options.files[1];
    fileio::OutputFile out;
    if (!out.Open(output, &error))
        return Failure(error);
    windent::Reindenter reindenter(style);
    std::string result;
    result.reserve(kPiece + kPiece / 4);
    bool writeFailed = false;
    reindenter.SetFlush([&](std::string_view text) {
        if (!writeFailed && !out.Write(text.data(), text.size(), &error))
            writeFailed = true;
    });
    auto flush = [&](bool always) {
        if (!always && result.size() < kPiece)
            return !writeFailed;
        if (!writeFailed && !out.Write(result.data(), result.size(), &error))
            writeFailed = true;
        result.clear();
        return !writeFailed;
    };
    reindenter.Feed(sample, &result);
    sample.clear();
    sample.shrink_to_fit();
    if (!flush(false))
        return Failure(error);
    std::vector<char> piece(ended ? 0 : kPiece);
    while (!ended) {
        const long long got = in.Read(piece.data(), piece.size(), &error);
        if (got < 0)
            return Failure(error);
        if (got == 0)
            break;
        reindenter.Feed(std::string_view(piece.data(), static_cast<size_t>(got)), &result);
        if (!flush(false))
            return Failure(error);
    }
    reindenter.Finish(&result);
    if (!flush(true) || !out.Commit(&error))
        return Failure(error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    windent::PrepareHeap();
    fileio::UseBinaryStandardStreams();
    fileio::RemoveTemporariesOnInterrupt();
    windent::Options options;
    std::string error;
    try {
        std::string profile;
        if (std::FILE *probe = std::fopen(kProfile, "rb")) {
            std::fclose(probe);
            if (!fileio::ReadWhole(kProfile, &profile, &error))
                return Failure(error);
            if (!windent::ApplyOptions(windent::ProfileWords(profile), false, &options, &error))
                return Usage(std::string(kProfile) + ": " + error);
        }
        if (!windent::ApplyOptions(std::vector<std::string>(argv + 1, argv + argc), true, &options, &error))
            return Usage(error);
        if (options.help) {
            std::fputs(windent::kUsage, stdout);
            return 0;
        }
        if (options.version) {
            std::printf("windent %s\n", WINDENT_VERSION);
            return 0;
        }
        const size_t needed = options.printStyle ? 1 : 2;
        if (options.files.size() != needed) {
            if (options.printStyle)
                return Usage(options.files.empty() ? "INPUT is needed" : "--print-style takes only INPUT");
            return Usage(options.files.size() < 2 ? "INPUT and OUTPUT are needed" : "too many files");
        }
        // One stream cannot be read as both: the model would get what
        // the input's sample left of it.
        if (options.files[0] == "-" && std::count(options.like.begin(), options.like.end(), "-") > 0)
            return Usage("--like - and INPUT - cannot both be the standard input");
        return Run(options);
    } catch (const std::bad_alloc &) {
        // The output, if begun, was removed on the way here.
        std::fprintf(stderr, "windent: out of memory\n");
        return 1;
    }
}
