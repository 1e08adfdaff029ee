// The reading of a page call's argument text (JSON) into values, for the invoke channel.
#pragma once

#include <string_view>

#include "platform/result.h"

namespace vemra::platform {

// Deeper nesting is refused, so nothing that later walks the values recurses without bound.
inline constexpr int kMaxCallDepth = 512;

// The values of `text`, JSON (RFC 8259) with objects and arrays at most kMaxCallDepth levels
// deep. Numbers read as nlohmann reads them (integers stay integers); a number out of the
// double range, a lone surrogate escape and bytes that are not UTF-8 are refused. The error
// says why, in a few words. Iterative: the depth of the text costs no stack. Long strings are
// copied in blocks, so a megabyte chunk costs about a copy.
Result<nlohmann::json> parse_call_arguments(std::string_view text);

}  // namespace vemra::platform
