#include "src/shell/offline_page.h"

namespace vemra::shell {
namespace {

// The retry address as a script string whose value is the address exactly.
std::string retry_literal(std::string_view url) {
  std::string out = "\"";
  for (char c : url) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '<': out += "\\u003c"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string offline_page_html(std::string_view title, int status, std::string_view retry_url) {
  const std::string t = html_escape(title);
  const std::string e = html_escape("کدِ خطا · error " + std::to_string(status));
  const std::string u = retry_literal(retry_url);
  std::string page;
  page += "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">";
  page += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">";
  page += "<title>" + t + "</title><style>";
  page += "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;"
          "font-family:Vazirmatn,\"Segoe UI\",Tahoma,sans-serif}";
  page += "main{min-height:100%;display:flex;flex-direction:column;align-items:center;"
          "justify-content:center;gap:14px;padding:24px;text-align:center}";
  page += "h1{font-size:22px;margin:0}";
  page += "p{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px}";
  page += ".en{direction:ltr;font-size:13px;color:#7f8ea6}";
  page += "button{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;background:#2f8f5b;"
          "color:#fff;font-size:15px;cursor:pointer}";
  page += "small{color:#56657d;direction:ltr}";
  page += "</style></head><body><main>";
  page += "<div style=\"font-size:44px\">\U0001F4E1</div>";
  page += "<h1>" + t + "</h1>";
  page += "<p>به کارسازِ ومرا دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره "
          "می\u200Cکوشیم.</p>";
  page += "<p class=\"en\">The Vemra server cannot be reached. Check the internet connection \u2014 we retry "
          "every 10 seconds.</p>";
  page += "<button id=\"r\">دوباره بکوش · Retry</button>";
  page += "<small>" + e + "</small>";
  page += "</main><script>var U=" + u + ";function go(){location.replace(U)}"
          "document.getElementById(\"r\").onclick=go;setInterval(go,10000);</script>";
  page += "</body></html>";
  return page;
}

void install_offline_page(platform::Window& window, std::string title, std::string retry_url) {
  window.on_load_failed([title = std::move(title), retry_url = std::move(retry_url)](
                            platform::Window& failed, const platform::LoadFailure& failure) {
    if (failure.web_error_status == kStatusOperationCanceled) return false;
    // Shown under the failed address, so the engine's own error page never appears. A window
    // that is gone by now has no page left to show it in.
    (void)failed.load_alternate_html(offline_page_html(title, failure.web_error_status, retry_url),
                                     failure.failing_url);
    return true;
  });
}

}  // namespace vemra::shell
