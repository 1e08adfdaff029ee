// Add-on installer bridge of the Sibrel store's desktop panel: the page downloads an add-on
// with its own cookies, streams it into the shell's add-on slot in base64 chunks and has the
// shell run it; it can also list installed Vemra programs and start one.
(function () {
  "use strict";
  var PLATFORM_DOMAIN = __VEMRA_PLATFORM_DOMAIN__;
  var STORE_PATH = "/app/sibrel-desktop";
  var CHUNK_BYTES = 2 * 1024 * 1024;
  var BLOCK_BYTES = 0x8000; // character codes per String.fromCharCode call, within the engine's argument limit
  var PROGRESS_MS = 500;
  var SIZE_SLACK = 4096;

  var ADDRESS_RULE = new RegExp("^https://([a-z0-9-]+\\.)*" + PLATFORM_DOMAIN.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") +
                                "/", "i");

  function isStorePath(path) {
    return path === STORE_PATH || path.indexOf(STORE_PATH + "/") === 0;
  }

  // `url` resolved against the page's address; the text as it was when it does not resolve.
  function resolveAddress(url, base) {
    try {
      return new URL(url, base).href;
    } catch (e) {
      return url;
    }
  }

  function isVemraAddress(address) {
    return ADDRESS_RULE.test(address);
  }

  // The installer's file name: the last segment before any query, else `key` + ".exe", with its
  // percent escapes decoded. Throws URIError on a malformed escape.
  function installerFileName(address, key) {
    var query = address.indexOf("?");
    var head = query < 0 ? address : address.slice(0, query);
    var name = head.slice(head.lastIndexOf("/") + 1);
    if (name === "") name = String(key) + ".exe";
    return decodeURIComponent(name);
  }

  // The page's credentials go with the download. It bypasses the HTTP cache: an installer is read
  // once, and in the default cache mode the engine's network process gathers the body as it
  // streams (a no-store answer too) at a cost that grows with the body: about 110 MB/s for
  // 100 MiB instead of 250-300.
  function downloadOptions(signal) {
    return { credentials: "include", cache: "no-store", signal: signal };
  }

  // The engine's own encoder of typed arrays gives the same text many times faster, where it has one.
  function chunkBase64(bytes) {
    if (typeof bytes.toBase64 === "function") return bytes.toBase64();
    return blockBase64(bytes);
  }

  function blockBase64(bytes) {
    var text = "";
    for (var at = 0; at < bytes.length; at += BLOCK_BYTES)
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + BLOCK_BYTES));
    return btoa(text);
  }

  // Within the slack of the catalogue's size, or no size given.
  function sizeMatches(size, received) {
    return !size || Math.abs(received - size) <= SIZE_SLACK;
  }

  function errorText(error) {
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  if (typeof module === "object" && module !== null && typeof module.exports === "object") {
    module.exports = { isStorePath: isStorePath, resolveAddress: resolveAddress, isVemraAddress: isVemraAddress,
                       installerFileName: installerFileName, chunkBase64: chunkBase64, blockBase64: blockBase64,
                       sizeMatches: sizeMatches,
                       BLOCK_BYTES: BLOCK_BYTES };
    return;
  }

  function hasPageApi() {
    return !!(window.__SHELL__ || window.__SHELL_INTERNALS__);
  }

  try {
    if (!isStorePath(window.location.pathname)) return;
    if (hasPageApi()) setUp();
    // A platform that adds its page API after the window's own scripts has it by the next task.
    else setTimeout(function () { if (hasPageApi()) setUp(); }, 0);
  } catch (e) {
    // the page goes on without the bridge
  }

  function setUp() {
    if (window.__VEMRA_SIBREL_BRIDGE_INSTALLED__) return;
    window.__VEMRA_SIBREL_BRIDGE_INSTALLED__ = true;

    var jobs = new Map(); // key -> {cancelled, controller}

    function invoke(cmd, args) {
      try {
        var api = window.__SHELL__;
        var internals = window.__SHELL_INTERNALS__;
        var call = api && api.core && typeof api.core.invoke === "function" ? api.core.invoke
          : internals && typeof internals.invoke === "function" ? internals.invoke : null;
        if (!call) return Promise.reject(new Error("no shell"));
        return Promise.resolve(call(cmd, args === undefined ? {} : args));
      } catch (e) {
        return Promise.reject(e);
      }
    }

    function reply(op, fields) {
      var message = { vemraSibrelReply: 1, op: op };
      for (var name in fields) message[name] = fields[name];
      try {
        window.postMessage(message, window.location.origin);
      } catch (e) {
        // a page without a usable origin cannot be answered
      }
    }

    function state(key, name, extra) {
      var fields = { key: key, state: name };
      for (var field in extra) fields[field] = extra[field];
      reply("state", fields);
    }

    function forget(key, job) {
      if (jobs.get(key) === job) jobs.delete(key);
    }

    // The body's pieces as the engine hands them over. The engine gathers what arrives while no
    // read is waiting into one piece, tens of MiB while a chunk call runs, and the channel costs
    // about twice as much per byte for chunks that size: the pieces go out in chunks of
    // CHUNK_BYTES, the rest stays for the next read, and only a chunk that spans pieces is copied.
    function pieceBuffer() {
      var pieces = [];
      var filled = 0;
      return {
        add: function (piece) {
          if (piece.length === 0) return;
          pieces.push(piece);
          filled += piece.length;
        },
        size: function () { return filled; },
        // The first `length` bytes (at most what is buffered) as base64, taken out of the buffer.
        take: function (length) {
          length = Math.min(length, filled);
          filled -= length;
          var first = pieces[0];
          if (first.length >= length) {
            if (first.length === length) pieces.shift();
            else pieces[0] = first.subarray(length);
            return chunkBase64(first.subarray(0, length));
          }
          var bytes = new Uint8Array(length);
          for (var at = 0; at < length;) {
            var piece = pieces[0];
            var part = Math.min(piece.length, length - at);
            bytes.set(piece.subarray(0, part), at);
            at += part;
            if (part === piece.length) pieces.shift();
            else pieces[0] = piece.subarray(part);
          }
          return chunkBase64(bytes);
        },
      };
    }

    async function download(key, address, size, job) {
      var response = await fetch(address, downloadOptions(job.controller ? job.controller.signal : undefined));
      if (!response.ok || !response.body) throw new Error("download " + response.status);
      var announced = Number(response.headers.get("Content-Length"));
      var total = announced > 0 ? announced : size || 0;
      var lastProgress = Date.now(); // the first interval runs from the answer
      await invoke("vemra_sibrel_begin", { filename: job.fileName, total: total === 0 ? null : total });

      var reader = response.body.getReader();
      var buffer = pieceBuffer();
      var received = 0;
      var sinceProgress = 0;
      for (;;) {
        var read = await reader.read();
        if (job.cancelled) throw new Error("cancelled");
        if (read.done) break;
        buffer.add(read.value);
        received += read.value.length;
        sinceProgress += read.value.length;
        var now = Date.now();
        if (now - lastProgress >= PROGRESS_MS) {
          reply("progress", { key: key, received: received, total: total, rate: sinceProgress * 1000 / (now - lastProgress) });
          lastProgress = now;
          sinceProgress = 0;
        }
        // One chunk in flight, and no read before the last one is answered.
        while (buffer.size() >= CHUNK_BYTES) {
          await invoke("vemra_sibrel_chunk", { data: buffer.take(CHUNK_BYTES) });
          if (job.cancelled) throw new Error("cancelled");
        }
      }
      if (buffer.size() > 0) await invoke("vemra_sibrel_chunk", { data: buffer.take(buffer.size()) });
      reply("progress", { key: key, received: received, total: total || received, rate: 0 });
      return received;
    }

    async function runJob(key, address, size, kind, job) {
      try {
        state(key, "downloading");
        var received = await download(key, address, size, job);
        state(key, "verifying");
        if (!sizeMatches(size, received)) throw new Error("size differs from the catalogue");
        state(key, "installing");
        var answer = await invoke("vemra_sibrel_install", { kind: kind });
        forget(key, job);
        if (answer && answer.exit === 0) {
          state(key, "installed", { path: typeof answer.path === "string" ? answer.path : "" });
        } else {
          var code = answer && answer.exit !== undefined ? answer.exit : "?";
          state(key, "failed", { reason: "installer exit " + code });
        }
      } catch (error) {
        var cancelled = job.cancelled;
        forget(key, job);
        invoke("vemra_sibrel_cancel").then(null, function () {});
        state(key, cancelled ? "cancelled" : "failed", { reason: errorText(error) });
      }
    }

    function install(data) {
      var key = data.key;
      var address = resolveAddress(data.url === undefined || data.url === null ? "" : String(data.url),
                                   window.location.href);
      if (!isVemraAddress(address)) {
        state(key, "failed", { reason: "not a Vemra address" });
        return;
      }
      var job = { cancelled: false, controller: typeof AbortController === "function" ? new AbortController() : null };
      jobs.set(key, job);
      try {
        job.fileName = installerFileName(address, key);
      } catch (e) {
        // Nothing was begun in the shell, so there is nothing to cancel there.
        forget(key, job);
        state(key, "failed", { reason: "bad file name" });
        return;
      }
      var size = typeof data.size === "number" && isFinite(data.size) ? data.size : 0;
      var kind = data.kind === undefined ? null : data.kind;
      runJob(key, address, size, kind, job);
    }

    function cancel(key) {
      var job = jobs.get(key);
      if (!job) return;
      job.cancelled = true;
      if (job.controller) {
        try {
          job.controller.abort();
        } catch (e) {
          // the read after it still sees the flag
        }
      }
    }

    function installed(id) {
      invoke("vemra_sibrel_installed").then(function (apps) {
        reply("installed", { id: id, apps: Array.isArray(apps) ? apps : [] });
      }, function () {
        reply("installed", { id: id, apps: [] });
      });
    }

    function launch(id, path) {
      var text = path === undefined || path === null ? "" : String(path);
      invoke("vemra_sibrel_launch", { path: text }).then(function () {
        reply("launched", { id: id });
      }, function (error) {
        reply("launched", { id: id, error: errorText(error) });
      });
    }

    window.addEventListener("message", function (event) {
      try {
        if (event.source !== window) return;
        var data = event.data;
        if (!data || data.vemraSibrel !== 1) return;
        if (data.op === "hello") reply("hello", { ok: true });
        else if (data.op === "installed") installed(data.id);
        else if (data.op === "launch") launch(data.id, data.path);
        else if (data.op === "cancel") cancel(data.key);
        else if (data.op === "install") install(data);
      } catch (e) {
        // never into the page
      }
    });
    reply("hello", { ok: true });
  }
})();
