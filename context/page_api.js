// The shell's page API. The web-process extension evaluates this function in every document as
// soon as its window object is made, before any script of the page runs, and calls it with the
// document's native side: call(cmd, args, resolve, reject) sends one call and settles it;
// listen(event, handler, resolve, reject) asks the shell for the listener and keeps it only
// once granted; drop(id, resolve, reject) forgets it and tells the shell. The answer is the
// function native code hands each event to one listener with.
(function (native) {
  "use strict";
  if (window.__SHELL__) return null;
  var call = native.call;
  var keep = native.listen;
  var drop = native.drop;
  // Taken now, before any page script could replace them.
  var ShellPromise = Promise;
  var later = setTimeout;
  var toText = String;
  var freeze = Object.freeze;
  var define = Object.defineProperty;

  function invoke(cmd, args) {
    return new ShellPromise(function (resolve, reject) {
      call(cmd, args, resolve, reject);
    });
  }

  function listen(name, handler) {
    return new ShellPromise(function (resolve, reject) {
      keep(name, handler, function (id) {
        resolve(function unlisten() {
          return new ShellPromise(function (done, failed) { drop(id, done, failed); });
        });
      }, reject);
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
          return invoke("core:event|emit", { event: toText(name), payload: payload === undefined ? null : payload });
        },
      }),
    }),
  });
  return deliver;
})
