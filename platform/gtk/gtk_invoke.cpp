/*
 * Carries command calls from web pages to the shell and sends back the replies. A user message
 * enters through on_message. receive then checks its shape, key and permission before it reads any
 * arguments, parks the message in pending_ under a fresh id and hands the call to route. The
 * call's responder leads to answer on the loop thread, while abandon rejects what a closing window
 * leaves behind. Both take the entry out under mutex_ before replying, so a parked call is
 * answered at most once. Events go the other way through send_event and expect no reply.
 */
#include "platform/gtk/gtk_invoke.h"

#include <filesystem>
#include <memory>

#include "platform/call_parse.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_loop.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/web-extension/channel_messages.h"
#include "platform/os.h"

namespace vemra::platform::gtk {
namespace {

constexpr const char* kExtensionFile = "libvemra-web-extension.so";

// Owned by the signal connection of one web view. The channel is a plain pointer, so it must
// outlive that connection; the window is held weakly, so a connected view does not keep its window
// object alive.
struct HandlerData {
  InvokeChannel* channel;
  std::weak_ptr<GtkWindowImpl> window;
};

// Text a GVariant string can carry: handler and OS texts are not always UTF-8.
std::string valid_text(const std::string& text) {
  // An embedded NUL also fails this check, since the length is given. The repair puts U+FFFD in
  // place of each bad byte, so "a", 0xFF, "b" becomes "a", U+FFFD, "b", and c_str() later yields
  // the whole text.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Borrows the message: a caller that holds its own reference still has to drop it afterwards.
void send_reply(WebKitUserMessage* message, bool ok, const std::string& text) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(channel::kReply, channel::pack_reply(ok, valid_text(text).c_str())));
}

// Compact output. With the default error handler, dump would throw on a string that is not UTF-8;
// here the bad bytes are replaced.
std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The folder beside the program wins over the build tree. Errors while probing count as "no file
// here", so the search moves on to the next candidate.
std::optional<std::filesystem::path> web_extension_directory() {
  std::vector<std::filesystem::path> candidates;
  if (auto exe = current_executable())
    candidates.push_back(exe.value().parent_path() / VEMRA_WEB_EXTENSION_RELATIVE_DIR);
  candidates.emplace_back(VEMRA_WEB_EXTENSION_BUILD_DIR);
  std::error_code ignored;
  for (const auto& folder : candidates)
    if (std::filesystem::is_regular_file(folder / kExtensionFile, ignored))
      return std::filesystem::weakly_canonical(folder, ignored);
  return std::nullopt;
}

}  // namespace

// Fails before the context is touched when no folder holds the extension.
Status load_web_extension(WebKitWebContext* context, const std::string& invoke_key, const std::string& page_api) {
  auto folder = web_extension_directory();
  if (!folder) return Failure{std::string("the web-process extension ") + kExtensionFile + " is not installed"};
  const std::string path = folder->string();
  webkit_web_context_set_web_extensions_directory(context, path.c_str());
  // Under the bubblewrap sandbox a folder that is not added is not there, and the engine
  // then starts its web processes without the extension, silently.
  webkit_web_context_add_path_to_sandbox(context, path.c_str(), TRUE);
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, channel::pack_init(invoke_key.c_str(), page_api.c_str()));
  return ok_status();
}

// Only the event name is repaired; payload_json is passed on unchanged.
void send_event(WebKitWebView* view, const std::string& event, const std::string& payload_json) {
  GVariant* parameters = channel::pack_event(valid_text(event).c_str(), payload_json.c_str());
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(channel::kEvent, parameters), nullptr, nullptr,
                                       nullptr);
}

InvokeChannel::InvokeChannel(std::string invoke_key, ChannelHandlers handlers)
    : key_(std::move(invoke_key)), handlers_(std::move(handlers)) {}

InvokeChannel::~InvokeChannel() = default;

// The closure's destroy notifier frees the data when the handler is disconnected or the view is
// finalized, so nothing else may delete it.
void InvokeChannel::install(WebKitWebView* view, const std::shared_ptr<GtkWindowImpl>& window) {
  auto* data = new HandlerData{this, window};
  g_signal_connect_data(view, "user-message-received", G_CALLBACK(on_message), data,
                        [](gpointer d, GClosure*) { delete static_cast<HandlerData*>(d); }, GConnectFlags{});
}

// TRUE claims the message, FALSE leaves it to other handlers. A "gone" notice gets no reply and is
// dropped if its window no longer exists or its parameters do not unpack.
gboolean InvokeChannel::on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  auto* handler = static_cast<HandlerData*>(data);
  if (g_strcmp0(name, channel::kGone) == 0) {
    auto window = handler->window.lock();
    auto document = channel::unpack_gone(webkit_user_message_get_parameters(message));
    if (window && document) handler->channel->handlers_.document_gone(window->label(), *document);
    return TRUE;
  }
  if (g_strcmp0(name, channel::kCall) != 0) return FALSE;
  auto window = handler->window.lock();
  // The object can outlive its GTK window while someone still holds a handle, so a successful lock
  // alone is not enough.
  if (!window || !window->alive()) {
    send_reply(message, false, "the window is gone");
    return TRUE;
  }
  handler->channel->receive(window, message);
  return TRUE;
}

void InvokeChannel::receive(const std::shared_ptr<GtkWindowImpl>& window, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // This must come first: the unpacking below relies on the parameters having the shape of a call.
  if (!channel::is_call(parameters)) return send_reply(message, false, "malformed command message");
  const channel::CallHeader header = channel::unpack_call_header(parameters);
  // Nothing else runs for a call without the launch's key.
  if (key_ != header.key) return send_reply(message, false, "invalid invoke key");

  InvokeCall call;
  call.command = header.command;
  call.window = window;
  const std::string local_origin = std::string(kLocalScheme) + "://";
  call.origin = CallOrigin{.local = std::string_view(header.origin).starts_with(local_origin),
                           .url = header.frame,
                           .origin = header.origin,
                           .document = header.document};
  // Judged on the header alone: a refused call's arguments are never copied or read.
  if (auto refusal = handlers_.refusal(call)) return send_reply(message, false, *refusal);
  const channel::CallPayload payload = channel::unpack_call_payload(parameters);
  // A raw body travels in call.body with null args; otherwise the bytes are parsed as the
  // arguments, and a parse error ends the call here.
  if (payload.has_body) {
    call.body = std::string(payload.bytes);
    call.args = nlohmann::json();
  } else {
    auto parsed = parse_call_arguments(payload.bytes);
    if (!parsed)
      return send_reply(message, false, "invalid argument `args` for command " + call.command + ": " + parsed.error());
    call.args = std::move(parsed).value();
  }

  std::uint64_t id;
  {
    // The entry must exist before route runs, because a handler may answer at once and answer
    // would find nothing. The lock is released before that, since answer takes the same mutex. The
    // added reference keeps the message alive until answer or abandon drops it.
    std::lock_guard lock(mutex_);
    id = next_id_++;
    pending_.emplace(id, Pending{window.get(), WEBKIT_USER_MESSAGE(g_object_ref(message))});
  }
  call.responder = Responder([this, id](CommandResult result) {
    // Replies are sent from the event loop whatever thread answers.
    if (EventLoop::instance().on_loop_thread()) {
      answer(id, std::move(result));
      return;
    }
    // std::function needs a copyable target, so the result sits behind a shared pointer and is
    // moved out when the work runs.
    auto shared = std::make_shared<CommandResult>(std::move(result));
    if (!EventLoop::instance().post([this, id, shared] { answer(id, std::move(*shared)); })) {
      // The loop is gone, and with it every page.
    }
  });
  handlers_.route(call);
}

void InvokeChannel::answer(std::uint64_t id, CommandResult result) {
  Pending pending{};
  {
    // Held only for the lookup and removal. A second answer to the same id, or one that comes
    // after abandon, finds no entry and does nothing.
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;  // abandoned with its window
    pending = it->second;
    pending_.erase(it);
  }
  if (result.ok())
    send_reply(pending.message, true, json_text(result.value()));
  else
    send_reply(pending.message, false, result.error());
  g_object_unref(pending.message);
}

// With ids 4, 5 and 6 pending for windows A, B and A, abandoning A rejects 4 and 6 and leaves 5.
// Entries are collected under the lock and answered after it is released.
void InvokeChannel::abandon(const GtkWindowImpl* window) {
  std::vector<Pending> abandoned;
  {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.window == window) {
        abandoned.push_back(it->second);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const Pending& pending : abandoned) {
    send_reply(pending.message, false, "the window is gone");
    g_object_unref(pending.message);
  }
}

}  // namespace vemra::platform::gtk
