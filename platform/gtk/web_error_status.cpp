#include "platform/gtk/web_error_status.h"

#include <webkit2/webkit2.h>

namespace vemra::platform::gtk {

int web_error_status(const GError* error) {
  if (!error) return kUnknown;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return kOperationCanceled;
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return kCannotConnect;
      // A scheme the engine has no loader for (its own reading of an unknown scheme).
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return kOperationCanceled;
      default: return kUnknown;
    }
  }
  // A navigation the engine will not show (mailto:, tel:, an unknown scheme, a download, one
  // replaced by a newer policy decision) is no failure: the page stays as it is.
  if (error->domain == WEBKIT_POLICY_ERROR && error->code != WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
    return kOperationCanceled;
  if (error->domain == G_RESOLVER_ERROR) return kHostNameNotResolved;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED: return kOperationCanceled;
      case G_IO_ERROR_TIMED_OUT: return kTimeout;
      case G_IO_ERROR_HOST_NOT_FOUND: return kHostNameNotResolved;
      case G_IO_ERROR_CONNECTION_REFUSED: return kCannotConnect;
      case G_IO_ERROR_HOST_UNREACHABLE: return kServerUnreachable;
      case G_IO_ERROR_NETWORK_UNREACHABLE: return kDisconnected;
      case G_IO_ERROR_CONNECTION_CLOSED: return kConnectionReset;
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_NOT_ALLOWED: return kCannotConnect;
      case G_IO_ERROR_PROXY_AUTH_FAILED:
      case G_IO_ERROR_PROXY_NEED_AUTH: return 18;  // valid proxy authentication required
      default: return kUnknown;
    }
  }
  if (error->domain == G_TLS_ERROR) {
    switch (error->code) {
      case G_TLS_ERROR_BAD_CERTIFICATE: return kCertificateIsInvalid;
      case G_TLS_ERROR_CERTIFICATE_REQUIRED: return kClientCertificateContainsErrors;
      case G_TLS_ERROR_EOF: return kConnectionAborted;
      default: return kUnknown;
    }
  }
  return kUnknown;
}

int web_error_status(GTlsCertificateFlags flags) {
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return kCertificateCommonNameIsIncorrect;
  if (flags & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) return kCertificateExpired;
  if (flags & G_TLS_CERTIFICATE_REVOKED) return kCertificateRevoked;
  return kCertificateIsInvalid;
}

}  // namespace vemra::platform::gtk
