#include "platform/gtk/gtk_loop.h"

#include <glib.h>


namespace vemra::platform::gtk {
namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

EventLoop& EventLoop::instance() {
  static EventLoop loop;
  return loop;
}

void EventLoop::start() {
  std::lock_guard lock(mutex_);
  loop_thread_ = std::this_thread::get_id();
  running_ = true;
}

void EventLoop::stop_and_drain() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  // Work queued before the stop must still run, or its callers would wait forever.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

bool EventLoop::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (!running_) return false;
  // Always queued, never run in place: the caller may hold locks the work needs.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)), free_posted);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

}  // namespace vemra::platform::gtk
