// The shell's page API. The web-process extension evaluates this function in every frame as
// soon as the frame's window object is made, before any script of the page runs, and calls it
// with the frame's native side: call(cmd, args, resolve, reject) sends one call and settles it,
// listen(event, handler) keeps a listener for this document and answers its id, drop(id)
// forgets it. The answer is the function native code hands each event to one listener with.
(function (native) {
  "use strict";
  if (window.__SHELL__) return null;
  var call = native.call;
  var keep = native.listen;
  var drop = native.drop;
  // Taken now, before any page script could replace them.
  var ShellPromise = Promise;
  var later = setTimeout;
  var freeze = Object.freeze;
  var define = Object.defineProperty;

  function invoke(cmd, args) {
    return new ShellPromise(function (resolve, reject) {
      call(String(cmd), args, resolve, reject);
    });
  }

  function listen(name, handler) {
    var event = String(name);
    var id = keep(event, handler);
    return invoke("core:event|listen", { event: event, handler: id }).then(function () {
      return function unlisten() {
        drop(id);
        return invoke("core:event|unlisten", { event: event, eventId: id });
      };
    }, function (error) {
      drop(id);
      throw error;
    });
  }

  function deliver(handler, name, id, payload) {
    try {
      handler({ event: name, id: id, payload: payload });
    } catch (e) {
      // A failing listener is the page's own error; the others still get the event.
      later(function () { throw e; });
    }
  }

  var internals = {};
  define(internals, "invoke", { value: invoke });
  define(window, "__SHELL_INTERNALS__", { value: freeze(internals) });
  define(window, "__SHELL__", {
    value: freeze({
      core: freeze({ invoke: invoke }),
      event: freeze({
        listen: listen,
        emit: function (name, payload) {
          return invoke("core:event|emit", { event: String(name), payload: payload === undefined ? null : payload });
        },
      }),
    }),
  });
  return deliver;
})
