// WebKit and GLib load errors numbered as the Windows web view's web-error statuses, so the
// offline page shows the same numbers on every platform.
#pragma once

#include <gio/gio.h>

namespace vemra::platform::gtk {

enum WebErrorStatus : int {
  kUnknown = 0,
  kCertificateCommonNameIsIncorrect = 1,
  kCertificateExpired = 2,
  kClientCertificateContainsErrors = 3,
  kCertificateRevoked = 4,
  kCertificateIsInvalid = 5,
  kServerUnreachable = 6,
  kTimeout = 7,
  kErrorHttpInvalidServerResponse = 8,
  kConnectionAborted = 9,
  kConnectionReset = 10,
  kDisconnected = 11,
  kCannotConnect = 12,
  kHostNameNotResolved = 13,
  kOperationCanceled = 14,
  kRedirectFailed = 15,
  kUnexpectedError = 16,
};

int web_error_status(const GError* error);
int web_error_status(GTlsCertificateFlags flags);

}  // namespace vemra::platform::gtk
