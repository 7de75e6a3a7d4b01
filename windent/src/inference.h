// Finds the style a text already follows: for each dimension, the value
// under which most of its lines keep their indentation.
#ifndef WINDENT_INFERENCE_H
#define WINDENT_INFERENCE_H

#include <cstddef>
#include <string_view>

#include "indenter.h"

namespace windent {

// Inference reads at most this much of a text.
const size_t kSampleSize = 256 * 1024;

// `sample` is the start of the text, or all of it when `whole`.
// `given` holds the values of the dimensions that `fixed` (StyleBit)
// marks; they are kept, and the others are chosen around them. A text
// with no evidence for a dimension keeps the value in `given`.
Style InferStyle(std::string_view sample, bool whole, const Style &given, unsigned fixed);

} // namespace windent

#endif
