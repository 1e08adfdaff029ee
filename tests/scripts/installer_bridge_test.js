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
