// What the benchmark pages share: posting their figures to the test platform.
(function () {
  "use strict";

  function report(body) {
    // text/plain keeps the post a simple request; the server reads it as JSON.
    return fetch("/report", { method: "POST", headers: { "Content-Type": "text/plain" },
                              body: JSON.stringify(body) });
  }

  function option(name, fallback) {
    var value = Number(new URLSearchParams(location.search).get(name));
    return value > 0 ? value : fallback;
  }

  function text(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // Which channel this page has: the shell's invoke, or the yardstick's bare echo handler.
  function channel() {
    var shell = window.__SHELL__;
    if (shell && shell.core && typeof shell.core.invoke === "function") return "shell";
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.bare) return "bare";
    return null;
  }

  // Runs `measure` (which answers a promise of the figures) once the page has loaded, and
  // reports its figures, or its failure, as page `name`.
  function onLoad(name, measure) {
    window.addEventListener("load", function () {
      Promise.resolve().then(measure).then(function (figures) {
        figures.page = name;
        figures.channel = channel();
        return report(figures);
      }, function (error) {
        return report({ page: name, channel: channel(), failure: text(error) });
      });
    });
  }

  // Random bytes as base64 text, made before any timing; getRandomValues fills 64 KiB a call.
  function randomChunk(size) {
    var bytes = new Uint8Array(size);
    for (var at = 0; at < size; at += 65536) crypto.getRandomValues(bytes.subarray(at, Math.min(size, at + 65536)));
    var binary = "";
    for (var i = 0; i < size; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }

  // Reads `address` to its end with fetch `options`: milliseconds and the number of reads.
  async function download(address, options) {
    var start = performance.now();
    var reader = (await fetch(address, options)).body.getReader();
    var reads = 0;
    for (;;) {
      var read = await reader.read();
      if (read.done) break;
      ++reads;
    }
    return { ms: performance.now() - start, reads: reads };
  }

  window.bench = { report: report, option: option, text: text, channel: channel, onLoad: onLoad,
                   randomBase64: randomChunk, download: download };
})();
