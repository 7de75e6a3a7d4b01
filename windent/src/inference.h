// Finds the style a text already follows: for each dimension, the value
// under which most of its lines keep their indentation.
#ifndef WINDENT_INFERENCE_H
#define WINDENT_INFERENCE_H

#include <cstddef>
#include <string_view>
#include <vector>

#include "indenter.h"

namespace windent {

// Inference reads at most this much of a text.
const size_t kSampleSize = 256 * 1024;

// `sample` is the start of the text, or all of it when `whole`.
// `given` holds the values of the dimensions that `fixed` (StyleBit)
// marks; they are kept, and the others are chosen around them. A text
// with no evidence for a dimension keeps the value in `given`.
Style InferStyle(std::string_view sample, bool whole, const Style &given, unsigned fixed);

// The start of one text, or all of it when `whole`.
struct Sample {
    std::string_view text;
    bool whole = false;
};

// The style that most lines of all the samples follow together, each
// sample read as a text of its own: several files of a project tell more
// than one, which may lack a switch, a wrapped call or a namespace.
// Where `untold` is given, it gets those of the settings InferStyle
// chooses whose every value keeps as many lines of each sample as the
// style found: what the samples show nothing of, as a file with no switch
// shows nothing of where case labels go. The style is then one that
// re-indents the samples the same way and holds what they show in the
// settings that they tell (declarations not aligned where no continued
// line is).
Style InferStyle(const std::vector<Sample> &samples, const Style &given, unsigned fixed,
                 unsigned *untold = nullptr);

// The settings that InferStyle chooses, in StyleBit.
extern const unsigned kInferredSettings;

// Whether any line of the samples starts with blanks, as an indented line
// does: where none does, nothing in them shows the indentation's width.
bool ShowsIndentation(const std::vector<Sample> &samples);

} // namespace windent

#endif
