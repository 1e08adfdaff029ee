// Test pages call shell commands through this helper and post what they saw to /report,
// where the end-to-end test waits for it.
(function () {
  "use strict";
  var CALL_TIMEOUT_MS = 5000;

  function shell() {
    var api = window.__SHELL__;
    return api && api.core && typeof api.core.invoke === "function" ? api : null;
  }

  function text(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // Each call settles as {cmd, ok, value} or {cmd, ok: false, error}; a call the shell never
  // answers settles as "timeout" so the report still arrives and names the hung command.
  function call(cmd, args) {
    var api = shell();
    if (!api) return Promise.resolve({ cmd: cmd, ok: false, error: "no shell" });
    var answered = Promise.resolve().then(function () {
      return api.core.invoke(cmd, args || {});
    }).then(function (value) {
      return { cmd: cmd, ok: true, value: value === undefined ? null : value };
    }, function (error) {
      return { cmd: cmd, ok: false, error: text(error) };
    });
    var late = new Promise(function (resolve) {
      setTimeout(function () { resolve({ cmd: cmd, ok: false, error: "timeout" }); }, CALL_TIMEOUT_MS);
    });
    return Promise.race([answered, late]);
  }

  // A hand-made call event with a key of our own choosing: the shell takes calls only from its
  // web-process extension, so nothing may answer it.
  function forged(cmd, args, key) {
    var id = 900000000 + Math.floor(Math.random() * 1000000);
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        window.removeEventListener("vemra-shell-reply", onReply);
        resolve({ cmd: cmd, forged: true, answered: false });
      }, 3000);
      function onReply(event) {
        var data;
        try { data = JSON.parse(event.detail); } catch (e) { return; }
        if (!data || data.id !== id) return;
        clearTimeout(timer);
        window.removeEventListener("vemra-shell-reply", onReply);
        resolve({ cmd: cmd, forged: true, answered: true, ok: data.ok === true,
                  value: data.value === undefined ? null : data.value,
                  error: data.error === undefined ? null : text(data.error) });
      }
      window.addEventListener("vemra-shell-reply", onReply, true);
      window.dispatchEvent(new CustomEvent("vemra-shell-call", {
        detail: id + " " + JSON.stringify({ key: key, cmd: cmd, args: args || {} }) }));
    });
  }

  // Waits for one event `name` through the shell's listener; {received, payload} or a reason.
  function nextEvent(name, timeoutMs) {
    var api = shell();
    if (!api || !api.event || typeof api.event.listen !== "function") {
      return Promise.resolve({ event: name, received: false, error: "no shell" });
    }
    return new Promise(function (resolve) {
      var unlisten = null;
      var timer = setTimeout(function () {
        if (unlisten) unlisten();
        resolve({ event: name, received: false, error: "timeout" });
      }, timeoutMs || CALL_TIMEOUT_MS);
      Promise.resolve(api.event.listen(name, function (event) {
        clearTimeout(timer);
        if (unlisten) unlisten();
        resolve({ event: name, received: true,
                  payload: event && event.payload !== undefined ? event.payload : event });
      })).then(function (stop) {
        unlisten = typeof stop === "function" ? stop : null;
      }, function (error) {
        clearTimeout(timer);
        resolve({ event: name, received: false, error: text(error) });
      });
    });
  }

  function report(body) {
    // text/plain keeps the post a simple request; the server reads it as JSON.
    return fetch("/report", { method: "POST", headers: { "Content-Type": "text/plain" },
                              body: JSON.stringify(body) });
  }

  function where() {
    return { href: String(location.href), title: document.title,
             top: window.top === window, shell: shell() !== null,
             panelUrl: typeof window.__VM_PANEL_URL === "string" ? window.__VM_PANEL_URL : null };
  }

  // Reports where the page is and what the shell wrote before its scripts, as page `name`.
  function reportWhere(name) {
    var seen = where();
    seen.page = name;
    return report(seen);
  }

  window.e2e = { call: call, forged: forged, nextEvent: nextEvent, report: report,
                 reportWhere: reportWhere, shell: shell, where: where };
})();
