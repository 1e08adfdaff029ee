// Runs in the shell's own script world of every frame. Pages cannot reach this world's
// message handler, so each call reaches the shell with the address of the frame it came from.
(function () {
  "use strict";
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vemraShell;
  if (!channel) return;
  window.addEventListener("message", function (event) {
    var data = event.data;
    if (event.source !== window || !data || data.__vemraShellCall !== 1 || typeof data.payload !== "string") return;
    var id = data.id;
    channel.postMessage({ frame: String(location.href), payload: data.payload }).then(function (value) {
      window.postMessage({ __vemraShellReply: 1, id: id, ok: true, value: value === undefined ? null : value }, "*");
    }, function (error) {
      var text = error && error.message !== undefined ? error.message : String(error);
      window.postMessage({ __vemraShellReply: 1, id: id, ok: false, error: text }, "*");
    });
  });
})();
