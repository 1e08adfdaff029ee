"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { load, runInPage } = require("./load_script.js");

const guard = load("scope_guard");
const ORIGIN = "https://app.vemra.test";
const START = ORIGIN + "/app/sundrel?standalone=1";

test("scopeTarget sends the launcher back and leaves everything else alone", () => {
  const rows = [
    // [start, here, referrer, expected]
    [START, ORIGIN + "/", "", START],
    [START, ORIGIN, "", START],
    [START, ORIGIN + "/index.html", "", START],
    [START, ORIGIN + "/index.htm", "", START],
    [START, ORIGIN + "/home", "", START],
    [START, ORIGIN + "/?x=1#top", "", START],
    [START, ORIGIN + "/Home", "", ""],
    [START, ORIGIN + "/home/", "", ""],
    [START, ORIGIN + "/index.php", "", ""],
    [START, ORIGIN + "/app/sundrel/settings", "", ""],
    [START, ORIGIN + "/app/sundrel", "", ""],
    [START, ORIGIN + "/app/sundrel?other=1", "", ""],
    [START, ORIGIN + "/app/sundrelx", "", ""],
    [START, ORIGIN + "/?auth=1&next=/x", "", ""],
    [START, ORIGIN + "/?ticket=", "", ""],
    [START, ORIGIN + "/?login", "", ""],
    ...guard.KEEP_PARAMS.map((key) => [START, ORIGIN + "/?" + key + "=v", "", ""]),
    [START, ORIGIN + "/?authx=1", "", START],
    [START, ORIGIN + "/app/other", ORIGIN + "/", START],
    [START, ORIGIN + "/app/other", ORIGIN + "/home?x=1", START],
    [START, ORIGIN + "/app/other", "https://elsewhere.example/", ""],
    [START, ORIGIN + "/app/other", ORIGIN + "/app/sundrel", ""],
    [START, ORIGIN + "/app/other", "not an address", ""],
    [START, ORIGIN + "/api/thing", "", ""],
    [START, ORIGIN + "/auth", "", ""],
    [START, "https://other.vemra.test/", "", ""],
    [START, "http://app.vemra.test/", "", ""],
    [START, ORIGIN + ":8443/", "", ""],
    [START, ORIGIN + ":443/", "", START],
    [ORIGIN + "/sundrel", ORIGIN + "/", "", ""],
    [ORIGIN + "/app/", ORIGIN + "/", "", ""],
    [ORIGIN + "/app//x", ORIGIN + "/", "", ""],
    [ORIGIN + "/app/browser?x=1", ORIGIN + "/", "", ""],
    [ORIGIN + "/app/browser/inner", ORIGIN + "/", "", ""],
    [ORIGIN + "/app/browserx", ORIGIN + "/", "", ORIGIN + "/app/browserx"],
    ["", ORIGIN + "/", "", ""],
    ["not an address", ORIGIN + "/", "", ""],
    [START, "", "", ""],
    [ORIGIN + "/app/p%20q/inner", ORIGIN + "/", "", ORIGIN + "/app/p%20q/inner"],
    [ORIGIN + "/app/sundrel?b=1&a=%7e", ORIGIN + "/", "", ORIGIN + "/app/sundrel?b=1&a=%7e"],
    ["HTTPS://APP.vemra.test/app/sundrel", ORIGIN + "/", "", ORIGIN + "/app/sundrel"],
  ];
  for (const [start, here, referrer, expected] of rows) {
    assert.strictEqual(guard.scopeTarget(start, here, referrer), expected, JSON.stringify([start, here, referrer]));
  }
});

// A page load with a storage of the test's making; answers the addresses it was sent to.
function landing(here, storage, now, start) {
  if (arguments.length < 4) start = START;
  const sent = [];
  guard.guardPage({ startAddress: start, here, referrer: "", storage: () => storage, now: () => now,
                    replace: (address) => sent.push(address) });
  return sent;
}

function memoryStorage() {
  const items = new Map();
  return { getItem: (k) => (items.has(k) ? items.get(k) : null), setItem: (k, v) => items.set(k, String(v)), items };
}

test("three bounces within 15 s go back, the fourth stays", () => {
  const storage = memoryStorage();
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 1000), [START]);
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 15999), [START]);
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 30998), [START]); // each within 15 s of the last
  assert.deepStrictEqual(JSON.parse(storage.items.get("vemra.scope.bounce")), { n: 3, t: 30998 });
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 31000), []);
  // Once 15 s have passed since the last bounce the count starts again.
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 30998 + 15000), [START]);
  assert.deepStrictEqual(JSON.parse(storage.items.get("vemra.scope.bounce")), { n: 1, t: 45998 });
});

test("a stored record that is not ours counts as none", () => {
  for (const text of ['{"n":"2","t":1}', '{"n":2}', "null", "5"]) {
    const storage = memoryStorage();
    storage.items.set("vemra.scope.bounce", text);
    assert.deepStrictEqual(landing(ORIGIN + "/", storage, 100), [START], text);
    assert.strictEqual(JSON.parse(storage.items.get("vemra.scope.bounce")).n, 1, text);
  }
  const storage = memoryStorage();
  storage.items.set("vemra.scope.bounce", '{"n":3.7,"t":0}');
  assert.deepStrictEqual(landing(ORIGIN + "/", storage, 100), []); // 3.7 is taken as 3
});

test("without storage the count rides in the address as vmb", () => {
  const throwing = { getItem() { throw new Error("denied"); }, setItem() { throw new Error("denied"); } };
  assert.deepStrictEqual(landing(ORIGIN + "/", throwing, 0), [START + "&vmb=1"]);
  assert.deepStrictEqual(landing(ORIGIN + "/?vmb=1", throwing, 0), [START + "&vmb=2"]);
  assert.deepStrictEqual(landing(ORIGIN + "/?vmb=2", throwing, 0), []);
  assert.deepStrictEqual(landing(ORIGIN + "/?a=1&vmb=7", throwing, 0), []);
  assert.deepStrictEqual(landing(ORIGIN + "/?xvmb=5", throwing, 0), [START + "&vmb=1"]);
  // An earlier vmb on the start address is replaced, not repeated.
  assert.deepStrictEqual(landing(ORIGIN + "/?vmb=1", throwing, 0, START + "&vmb=9"), [START + "&vmb=2"]);
  // A stored text that is not JSON throws too.
  const broken = memoryStorage();
  broken.items.set("vemra.scope.bounce", "{not json");
  assert.deepStrictEqual(landing(ORIGIN + "/", broken, 0), [START + "&vmb=1"]);
  const noStorage = [];
  guard.guardPage({ startAddress: START, here: ORIGIN + "/", referrer: "", now: () => 0,
                    storage: () => { throw new Error("SecurityError"); }, replace: (a) => noStorage.push(a) });
  assert.deepStrictEqual(noStorage, [START + "&vmb=1"]);
});

test("no start address or a page of its own panel is left alone", () => {
  const storage = memoryStorage();
  for (const start of [undefined, null, "", 42]) assert.deepStrictEqual(landing(ORIGIN + "/", storage, 0, start), []);
  assert.deepStrictEqual(landing(ORIGIN + "/app/sundrel/x", storage, 0), []);
  assert.strictEqual(storage.items.size, 0);
});

// The script as the page runs it, in a stand-in window.
function pageWindow(href, { top = true, panelUrl = START, bare = false } = {}) {
  const window = { __VM_PANEL_URL: bare ? undefined : panelUrl, sessionStorage: memoryStorage(), replaced: [],
                   location: { href, replace: (a) => window.replaced.push(a) } };
  window.self = window;
  window.top = top ? window : {};
  return window;
}

test("in the page: the top frame goes back, a sub-frame stays, a second load does nothing", () => {
  const top = pageWindow(ORIGIN + "/");
  runInPage("scope_guard", top, { document: { referrer: "" }, Date });
  assert.deepStrictEqual(top.replaced, [START]);
  assert.strictEqual(top.__VM_SCOPE_GUARD__, true);
  assert.strictEqual(top.__vmScopeTarget(START, ORIGIN + "/home", ""), START);
  runInPage("scope_guard", top, { document: { referrer: "" }, Date });
  assert.deepStrictEqual(top.replaced, [START]);

  const frame = pageWindow(ORIGIN + "/", { top: false });
  runInPage("scope_guard", frame, { document: { referrer: "" }, Date });
  assert.deepStrictEqual(frame.replaced, []);
  assert.strictEqual(typeof frame.__vmScopeTarget, "function");

  const bare = pageWindow(ORIGIN + "/", { bare: true });
  runInPage("scope_guard", bare, { document: { referrer: "" }, Date });
  assert.deepStrictEqual(bare.replaced, []);

  const fromLauncher = pageWindow(ORIGIN + "/app/other");
  runInPage("scope_guard", fromLauncher, { document: { referrer: ORIGIN + "/" }, Date });
  assert.deepStrictEqual(fromLauncher.replaced, [START]);

  const blocked = pageWindow(ORIGIN + "/app/other");
  runInPage("scope_guard", blocked, { document: { get referrer() { throw new Error("blocked"); } }, Date });
  assert.deepStrictEqual(blocked.replaced, []);
});
