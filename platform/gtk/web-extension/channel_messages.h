// The messages between the shell and its web-process extension: their names and GVariant
// shapes. Both sides include this file, so they cannot drift apart.
#pragma once

namespace vemra::platform::channel {

// Given to the extension when a web process starts: (key, page API script).
inline constexpr const char* kInitType = "(ss)";

// A page call, web process to shell: (key, id, command, has_body, payload, frame address,
// frame origin). The payload is the raw byte body when has_body, else the arguments as JSON
// text (bytes: GVariant would check a megabyte string as UTF-8 on both sides, and the reader
// of the arguments checks it anyway). Answered with a reply message of kReplyType.
inline constexpr const char* kCall = "vemra-call";
inline constexpr const char* kCallType = "(stsbayss)";

// The answer to a call: (ok, JSON text of the value when ok, else the error text).
inline constexpr const char* kReply = "vemra-reply";
inline constexpr const char* kReplyType = "(bs)";

// An event, shell to page: (name, payload as JSON text).
inline constexpr const char* kEvent = "vemra-event";
inline constexpr const char* kEventType = "(ss)";

// The opaque origin as documents serialise it.
inline constexpr const char* kOpaqueOrigin = "null";

}  // namespace vemra::platform::channel
