// The shell's page API, installed in every frame before the page's own scripts.
(function () {
  "use strict";
  if (window.__SHELL__) return;
  var KEY = __VEMRA_INVOKE_KEY__;
  // Taken now, before any page script runs, so a page that replaces them later cannot read
  // the key from the calls.
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var send = window.dispatchEvent.bind(window);
  var ShellEvent = CustomEvent;
  var nextCall = 1;
  var pending = new Map();
  var nextHandler = 1;
  var handlers = new Map(); // event name -> Map(handler id -> function)

  // Calls and replies cross to the shell's own script world as DOM events whose detail is
  // text: a string is the one detail both worlds can read.
  window.addEventListener("vemra-shell-reply", function (event) {
    if (typeof event.detail !== "string") return;
    var data;
    try {
      data = parse(event.detail);
    } catch (e) {
      return;
    }
    var call = data && pending.get(data.id);
    if (!call) return;
    pending.delete(data.id);
    event.stopImmediatePropagation();
    if (data.ok) call.resolve(data.value);
    else call.reject(data.error);
  }, true);

  function toBase64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var message = { key: KEY, cmd: String(cmd) };
      if (args instanceof ArrayBuffer) message.body = toBase64(new Uint8Array(args));
      else if (ArrayBuffer.isView(args))
        message.body = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      else message.args = args === undefined || args === null ? {} : args;
      var payload;
      try {
        payload = stringify(message);
      } catch (e) {
        reject(String(e && e.message !== undefined ? e.message : e));
        return;
      }
      var id = nextCall++;
      pending.set(id, { resolve: resolve, reject: reject });
      send(new ShellEvent("vemra-shell-call", { detail: id + " " + payload }));
    });
  }

  function listen(name, handler) {
    var event = String(name);
    var id = nextHandler++;
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return invoke("core:event|listen", { event: event, handler: id }).then(function () {
      return function unlisten() {
        var forEvent = handlers.get(event);
        if (forEvent) forEvent.delete(id);
        return invoke("core:event|unlisten", { event: event, eventId: id });
      };
    }, function (error) {
      handlers.get(event).delete(id);
      throw error;
    });
  }

  function dispatch(name, payload) {
    var forEvent = handlers.get(name);
    if (!forEvent) return;
    forEvent.forEach(function (handler, id) {
      try {
        handler({ event: name, id: id, payload: payload });
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  }

  var internals = {};
  Object.defineProperty(internals, "invoke", { value: invoke });
  Object.defineProperty(internals, "dispatch", { value: dispatch });
  Object.defineProperty(window, "__SHELL_INTERNALS__", { value: Object.freeze(internals) });
  Object.defineProperty(window, "__SHELL__", {
    value: Object.freeze({
      core: Object.freeze({ invoke: invoke }),
      event: Object.freeze({
        listen: listen,
        emit: function (name, payload) {
          return invoke("core:event|emit", { event: String(name), payload: payload === undefined ? null : payload });
        },
      }),
    }),
  });
})();
