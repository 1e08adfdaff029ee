"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const { load, runInPage } = require("./load_script.js");

const bridge = load("installer_bridge");
const STORE = "https://app.vemra.test/app/sibrel-desktop/item?id=3";

test("only https addresses on the platform's domain pass", () => {
  const rows = [
    ["https://app.vemra.test/x.exe", true],
    ["https://vemra.test/x.exe", true],
    ["HTTPS://CDN.Deep-1.VEMRA.TEST/x", true],
    ["https://a.b.c.vemra.test/", true],
    ["http://app.vemra.test/x.exe", false],
    ["https://app.vemra.test:8443/x.exe", false],
    ["https://evilvemra.test/x.exe", false],
    ["https://vemra.test.evil.example/x.exe", false],
    ["https://user@app.vemra.test/x.exe", false],
    ["https://app_x.vemra.test/x.exe", false],
    ["https://app.vemra.test", false],
    ["https://elsewhere.example/vemra.test/x", false],
    ["ftp://app.vemra.test/x", false],
    ["", false],
  ];
  for (const [address, ok] of rows) assert.strictEqual(bridge.isVemraAddress(address), ok, address);
  const other = load("installer_bridge", "example.org");
  assert.strictEqual(other.isVemraAddress("https://cdn.example.org/x"), true);
  assert.strictEqual(other.isVemraAddress("https://cdn.exampleXorg/x"), false); // the dot is no wildcard
});

test("addresses are resolved against the store page", () => {
  assert.strictEqual(bridge.resolveAddress("/files/a.exe", STORE), "https://app.vemra.test/files/a.exe");
  assert.strictEqual(bridge.resolveAddress("b.msi?x=1", STORE), "https://app.vemra.test/app/sibrel-desktop/b.msi?x=1");
  assert.strictEqual(bridge.resolveAddress("https://cdn.vemra.test/c.exe", STORE), "https://cdn.vemra.test/c.exe");
  assert.strictEqual(bridge.resolveAddress("http://[bad", STORE), "http://[bad"); // kept as it was
  assert.strictEqual(bridge.isVemraAddress(bridge.resolveAddress("/files/a.exe", STORE)), true);
});

test("the file name is the last segment before the query, decoded", () => {
  const rows = [
    ["https://app.vemra.test/files/Tool%20Setup.exe?sig=a/b", "k", "Tool Setup.exe"],
    ["https://app.vemra.test/files/", "k1", "k1.exe"],
    ["https://app.vemra.test/files/?name=x.exe", "k2", "k2.exe"],
    ["https://app.vemra.test/a/b/c.msi", "k", "c.msi"],
    ["https://app.vemra.test/%D8%B3.exe", "k", "س.exe"],
    ["https://app.vemra.test/x%2Fy.exe", "k", "x/y.exe"],
  ];
  for (const [address, key, name] of rows) assert.strictEqual(bridge.installerFileName(address, key), name, address);
  assert.throws(() => bridge.installerFileName("https://app.vemra.test/bad%E0%A4.exe", "k"), { name: "URIError" });
  assert.throws(() => bridge.installerFileName("https://app.vemra.test/100%.exe", "k"), { name: "URIError" });
});

test("chunk base64 decodes back to the bytes, around the block size", () => {
  const block = bridge.BLOCK_BYTES;
  assert.strictEqual(block, 32768);
  const lengths = [0, 1, 2, 3, block - 1, block, block + 1, block + 2, 2 * block - 1, 2 * block, 2 * block + 1,
                   3 * block + 5, 2 * 1024 * 1024, 2 * 1024 * 1024 + 7];
  for (const length of lengths) {
    const bytes = new Uint8Array(crypto.randomBytes(length));
    const text = bridge.blockBase64(bytes);
    assert.strictEqual(text.length, 4 * Math.ceil(length / 3), String(length));
    assert.match(text, /^[A-Za-z0-9+/]*={0,2}$/);
    assert.ok(Buffer.from(text, "base64").equals(Buffer.from(bytes)), String(length));
    // The standard encoding, as an engine's own typed-array encoder writes it.
    assert.strictEqual(text, Buffer.from(bytes).toString("base64"), String(length));
    if (typeof bytes.toBase64 !== "function") assert.strictEqual(bridge.chunkBase64(bytes), text);
  }
  assert.strictEqual(bridge.blockBase64(new Uint8Array([0x41])), "QQ==");
  assert.strictEqual(bridge.blockBase64(new Uint8Array([0xff, 0xfe, 0xfd, 0x00])), "//79AA==");
});

test("chunk base64 takes the engine's typed-array encoder where there is one", () => {
  const bytes = new Uint8Array([1, 2, 3]);
  bytes.toBase64 = () => "from the engine";
  assert.strictEqual(bridge.chunkBase64(bytes), "from the engine");
});

test("the size rule allows 4096 bytes either way", () => {
  const size = 5 * 1024 * 1024;
  const rows = [[size, true], [size + 4096, true], [size - 4096, true], [size + 4097, false], [size - 4097, false]];
  for (const [received, ok] of rows) assert.strictEqual(bridge.sizeMatches(size, received), ok, String(received));
  assert.strictEqual(bridge.sizeMatches(0, 123456789), true); // no catalogue size
});

test("the bridge's path", () => {
  const rows = [["/app/sibrel-desktop", true], ["/app/sibrel-desktop/", true], ["/app/sibrel-desktop/a/b", true],
                ["/app/sibrel-desktopx", false], ["/app/Sibrel-desktop", false], ["/app/sibrel", false], ["/", false]];
  for (const [path, ok] of rows) assert.strictEqual(bridge.isStorePath(path), ok, path);
});

// The script as the page runs it, in a stand-in window at `path`; `api` is the page API there.
function storeWindow(path, api) {
  const listeners = [];
  const posted = [];
  const window = {
    location: { pathname: path, origin: "https://app.vemra.test", href: "https://app.vemra.test" + path },
    addEventListener: (type, fn) => type === "message" && listeners.push(fn),
    postMessage: (data, origin) => posted.push([JSON.parse(JSON.stringify(data)), origin]),
    ...api,
  };
  const timers = [];
  const run = () => runInPage("installer_bridge", window, { setTimeout: (fn) => timers.push(fn) });
  return { window, listeners, posted, run, timers };
}

const API = { __SHELL__: { core: { invoke: () => Promise.resolve(null) } } };
const HELLO = [{ vemraSibrelReply: 1, op: "hello", ok: true }, "https://app.vemra.test"];

test("on the store path with the page API: one listener and one greeting, however often it loads", () => {
  const store = storeWindow("/app/sibrel-desktop/x", API);
  store.run();
  store.run();
  assert.strictEqual(store.listeners.length, 1);
  assert.deepStrictEqual(store.posted, [HELLO]);
});

test("elsewhere, or without the page API, nothing at all", () => {
  for (const [path, api] of [["/app/sibrel-desktopx", API], ["/app/sundrel", API], ["/app/sibrel-desktop", {}]]) {
    const page = storeWindow(path, api);
    page.run();
    page.timers.forEach((fn) => fn());
    assert.strictEqual(page.listeners.length, 0, path);
    assert.deepStrictEqual(page.posted, [], path);
  }
});

test("a page API that comes after the script is found on the next task", () => {
  const late = storeWindow("/app/sibrel-desktop", {});
  late.run();
  assert.strictEqual(late.listeners.length, 0);
  late.window.__SHELL_INTERNALS__ = { invoke: () => Promise.resolve(null) };
  late.timers.forEach((fn) => fn());
  assert.strictEqual(late.listeners.length, 1);
  assert.deepStrictEqual(late.posted, [HELLO]);
});

// An install job against a stand-in fetch whose body comes in `pieces`, and a shell that holds
// each chunk call until the test answers it.
function streamingStore(pieces) {
  const log = [];
  const pending = [];
  const sent = [];
  const invoke = (cmd, args) => {
    if (cmd === "vemra_sibrel_chunk") {
      const bytes = Buffer.from(args.data, "base64");
      sent.push(bytes);
      log.push(["chunk", bytes.length]);
    } else {
      log.push([cmd]);
    }
    if (cmd === "vemra_sibrel_install") return Promise.resolve({ exit: 0 });
    if (cmd !== "vemra_sibrel_chunk") return Promise.resolve(null);
    return new Promise((resolve) => pending.push(resolve));
  };
  const fetches = [];
  const fetch = (address, options) => {
    fetches.push({ address, options });
    let next = 0;
    const reader = { read: () => {
      log.push(["read"]);
      return Promise.resolve(next < pieces.length ? { done: false, value: pieces[next++] } : { done: true });
    } };
    const size = pieces.reduce((sum, piece) => sum + piece.length, 0);
    return Promise.resolve({ ok: true, status: 200, body: { getReader: () => reader },
                             headers: { get: (name) => (name === "Content-Length" ? String(size) : null) } });
  };
  const store = storeWindow("/app/sibrel-desktop", { __SHELL__: { core: { invoke } } });
  runInPage("installer_bridge", store.window, { fetch, setTimeout: () => {} });
  const request = (data) => store.listeners.forEach((fn) => fn({ source: store.window, data }));
  const states = () => store.posted.map(([reply]) => reply).filter((reply) => reply.op === "state");
  return { store, log, pending, sent, fetches, request, states };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const MIB = 1024 * 1024;

// Answers each chunk call as the page makes it; between them the page must not read.
async function answerChunks(job) {
  for (;;) {
    await settle();
    const last = job.log[job.log.length - 1];
    if (last[0] !== "chunk") return;
    await settle();
    assert.strictEqual(job.log[job.log.length - 1], last, "the page read on while a chunk was in flight");
    job.pending.shift()(0);
  }
}

test("the download carries the page's credentials and bypasses the HTTP cache", async () => {
  const job = streamingStore([new Uint8Array(10)]);
  job.request({ vemraSibrel: 1, op: "install", key: "k", url: "/files/a.AppImage" });
  await answerChunks(job);
  assert.deepStrictEqual(job.fetches.map((f) => [f.address, f.options.credentials, f.options.cache]),
                         [["https://app.vemra.test/files/a.AppImage", "include", "no-store"]]);
});

test("the body goes out in 2 MiB chunks, one at a time, whatever the engine's pieces", async () => {
  const rows = [
    // piece sizes -> what the page does, in order
    [[MIB, MIB, 3 * MIB, MIB / 2], ["read", "read", 2 * MIB, "read", 2 * MIB, "read", "read", 1.5 * MIB]],
    [[7 * MIB + 5], ["read", 2 * MIB, 2 * MIB, 2 * MIB, "read", MIB + 5]],
    [[MIB + 1, MIB - 1, 1, 2], ["read", "read", 2 * MIB, "read", "read", "read", 3]],
    [[3 * MIB, new Uint8Array(0), MIB], ["read", 2 * MIB, "read", "read", 2 * MIB, "read"]],
    [[10], ["read", "read", 10]],
    [[], ["read"]],
  ];
  for (const [sizes, steps] of rows) {
    const pieces = sizes.map((size) => (size instanceof Uint8Array ? size : new Uint8Array(crypto.randomBytes(size))));
    const job = streamingStore(pieces);
    job.request({ vemraSibrel: 1, op: "install", key: "k", url: "/files/a.AppImage" });
    await answerChunks(job);
    const expected = [["vemra_sibrel_begin"], ...steps.map((step) => (step === "read" ? ["read"] : ["chunk", step])),
                      ["vemra_sibrel_install"]];
    assert.deepStrictEqual(job.log, expected, String(sizes));
    assert.ok(Buffer.concat(job.sent).equals(Buffer.concat(pieces)), String(sizes));
    assert.deepStrictEqual(job.states().map((reply) => reply.state), ["downloading", "verifying", "installing", "installed"],
                           String(sizes));
  }
});

test("a cancel while a chunk is in flight stops before the next chunk", async () => {
  const job = streamingStore([new Uint8Array(6 * MIB)]);
  job.request({ vemraSibrel: 1, op: "install", key: "k", url: "/files/a.AppImage" });
  await settle();
  assert.deepStrictEqual(job.log, [["vemra_sibrel_begin"], ["read"], ["chunk", 2 * MIB]]);
  job.request({ vemraSibrel: 1, op: "cancel", key: "k" });
  job.pending.shift()(0);
  await settle();
  assert.deepStrictEqual(job.log.slice(3), [["vemra_sibrel_cancel"]]);
  assert.deepStrictEqual(job.states().map((reply) => [reply.state, reply.reason]),
                         [["downloading", undefined], ["cancelled", "cancelled"]]);
});
