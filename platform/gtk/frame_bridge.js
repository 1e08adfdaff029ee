// Runs in the shell's own script world of every frame. Pages cannot reach this world's
// message handler, so each call reaches the shell with the address of the frame it came from.
(function () {
  "use strict";
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vemraShell;
  if (!channel) return;
  function reply(id, ok, answer) {
    var data = ok ? { id: id, ok: true, value: answer === undefined ? null : answer } : { id: id, ok: false, error: answer };
    window.dispatchEvent(new CustomEvent("vemra-shell-reply", { detail: JSON.stringify(data) }));
  }
  // The page's call: "<id> <call as JSON text>".
  window.addEventListener("vemra-shell-call", function (event) {
    var detail = event.detail;
    if (typeof detail !== "string") return;
    var space = detail.indexOf(" ");
    var id = Number(detail.slice(0, space));
    if (space < 1 || !(id > 0)) return;
    channel.postMessage({ frame: String(location.href), payload: detail.slice(space + 1) }).then(function (value) {
      reply(id, true, value);
    }, function (error) {
      reply(id, false, error && error.message !== undefined ? error.message : String(error));
    });
  });
})();
