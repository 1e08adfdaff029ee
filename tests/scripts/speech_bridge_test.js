"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { load, runInPage } = require("./load_script.js");

const bridge = load("speech_bridge");
const PAGE = "https://app.vemra.test";

test("isTrustedOrigin: the page, the platform's domain and its subdomains, localhost", () => {
  const rows = [
    [PAGE, true],
    ["https://vemra.test", true],
    ["http://deep.sub.vemra.test:8080", true],
    ["https://other.vemra.test:8443", true],
    ["http://localhost:3000", true],
    ["http://127.0.0.1", true],
    ["https://evilvemra.test", false],
    ["https://vemra.test.evil.example", false],
    ["https://elsewhere.example", false],
    ["http://127.0.0.2", false],
    ["null", false],
    ["", false],
    ["vemra.test", false],
  ];
  for (const [origin, trusted] of rows) assert.strictEqual(bridge.isTrustedOrigin(origin, PAGE), trusted, origin);
  assert.strictEqual(bridge.isTrustedOrigin("null", "null"), true); // the page's own origin, even opaque
  assert.strictEqual(bridge.isTrustedOrigin("https://a.example", "https://a.example"), true);
});

test("speech text is cut to 400 UTF-16 units before it is trimmed", () => {
  assert.strictEqual(bridge.speechText("a".repeat(398) + "  " + "b".repeat(100)), "a".repeat(398));
  assert.strictEqual(bridge.speechText("x".repeat(500)), "x".repeat(400));
  assert.strictEqual(bridge.speechText("  hi\n"), "hi");
  assert.strictEqual(bridge.speechText(" ".repeat(400) + "late"), null);
  assert.strictEqual(bridge.speechText("😀".repeat(250)).length, 400); // units, not characters
  // The 400th unit is the first half of a pair: the pair is left out whole.
  assert.strictEqual(bridge.speechText("x" + "😀".repeat(250)), "x" + "😀".repeat(199));
  assert.strictEqual(bridge.speechText("x".repeat(399) + "😀"), "x".repeat(399));
  // A lone half already in the text is the page's own; the cut leaves it as it is.
  assert.strictEqual(bridge.speechText("x".repeat(399) + "\uD83D" + "y"), "x".repeat(399) + "\uD83D");
  for (const text of ["", "   ", 5, null, undefined, ["a"]]) assert.strictEqual(bridge.speechText(text), null, String(text));
});

test("rate and language defaults", () => {
  const rates = [[1.5, 1.5], [2, 2], [0.01, 0.01], [0, 1], [-1, 1], [2.5, 1], ["1.5", 1], [NaN, 1], [undefined, 1]];
  for (const [rate, used] of rates) assert.strictEqual(bridge.speechRate(rate), used, String(rate));
  assert.strictEqual(bridge.speechLang("en-US"), "en-US");
  assert.strictEqual(bridge.speechLang(""), "");
  assert.strictEqual(bridge.speechLang(7), "fa-IR");
  assert.strictEqual(bridge.replyOrigin("null"), "*");
  assert.strictEqual(bridge.replyOrigin(PAGE), PAGE);
});

// Objects made by the script belong to its own realm; compared as plain data.
const plain = (value) => JSON.parse(JSON.stringify(value));

// A stand-in window whose shell answers tts_available when the test says so.
function page({ available = true, shell = true, origin = PAGE } = {}) {
  const listeners = [];
  const calls = [];
  const posted = [];
  let answerProbe;
  const window = {
    location: { origin },
    addEventListener: (type, fn) => type === "message" && listeners.push(fn),
    postMessage: (data, origin) => posted.push({ to: "self", data: plain(data), origin }),
  };
  if (shell) {
    window.__SHELL__ = { core: { invoke(cmd, args) {
      calls.push([cmd, plain(args)]);
      if (cmd === "tts_available") return new Promise((resolve) => { answerProbe = () => resolve(available); });
      return Promise.resolve(null);
    } } };
  }
  runInPage("speech_bridge", window);
  const send = (data, origin = PAGE, source = undefined) => {
    for (const fn of listeners) fn({ data, origin, source });
  };
  return { window, listeners, calls, posted, send, answer: () => answerProbe && answerProbe() };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test("one probe per page; requests while it is pending count as unavailable", async () => {
  const p = page();
  const source = { postMessage: (data, origin) => p.posted.push({ to: "source", data: plain(data), origin }) };
  p.send({ type: "vemra.tts.ping" }, "https://other.vemra.test:8443", source);
  p.send({ type: "vemra.tts.speak", text: "early" });
  p.send({ type: "vemra.tts.ping" }, PAGE, source);
  p.answer();
  await settle();
  assert.deepStrictEqual(p.posted, [{ to: "source", data: { type: "vemra.tts.pong" }, origin: "https://other.vemra.test:8443" }]);
  assert.deepStrictEqual(p.calls.map((c) => c[0]), ["tts_available"]);

  p.send({ type: "vemra.tts.speak", text: " hello ", lang: "en-US", rate: 1.5 });
  p.send({ type: "vemra.tts.speak", text: "x", rate: 3 });
  p.send({ type: "vemra.tts.stop" });
  p.send({ type: "vemra.tts.ping" }); // no source: answered on this window
  await settle();
  assert.deepStrictEqual(p.calls.slice(1), [
    ["tts_speak", { text: "hello", lang: "en-US", rate: 1.5 }],
    ["tts_speak", { text: "x", lang: "fa-IR", rate: 1 }],
    ["tts_stop", {}],
  ]);
  assert.deepStrictEqual(p.posted[1], { to: "self", data: { type: "vemra.tts.pong" }, origin: PAGE });
});

test("untrusted senders, other types and blank text are ignored", async () => {
  const p = page();
  p.send({ type: "vemra.tts.ping" });
  p.answer();
  await settle();
  p.posted.length = 0;
  p.send({ type: "vemra.tts.speak", text: "hi" }, "https://elsewhere.example");
  p.send({ type: "vemra.tts.ping" }, "https://evilvemra.test");
  p.send({ type: "vemra.tts.speak", text: "   " });
  p.send({ type: "vemra.tts.speak", text: 12 });
  p.send({ type: "vemra.tts.volume" });
  p.send({ type: "other.speak", text: "hi" });
  p.send("vemra.tts.speak");
  p.send(null);
  await settle();
  assert.deepStrictEqual(p.calls.map((c) => c[0]), ["tts_available"]);
  assert.deepStrictEqual(p.posted, []);
});

test("without speech: no pong, speech dropped, stop never probes", async () => {
  const p = page({ available: false });
  p.send({ type: "vemra.tts.stop" });
  assert.deepStrictEqual(p.calls, []);
  p.send({ type: "vemra.tts.ping" });
  p.answer();
  await settle();
  p.send({ type: "vemra.tts.speak", text: "hi" });
  p.send({ type: "vemra.tts.stop" });
  await settle();
  assert.deepStrictEqual(p.calls.map((c) => c[0]), ["tts_available"]);
  assert.deepStrictEqual(p.posted, []);

  const none = page({ shell: false });
  none.send({ type: "vemra.tts.ping" });
  await settle();
  assert.deepStrictEqual(none.posted, []);
  assert.strictEqual(none.window.__VEMRA_DESKTOP__, true);
});

test("an opaque page answers its own pings with the target origin *", async () => {
  const p = page({ origin: "null" });
  p.send({ type: "vemra.tts.ping" }, "null");
  p.answer();
  await settle();
  assert.deepStrictEqual(p.posted, [{ to: "self", data: { type: "vemra.tts.pong" }, origin: "*" }]);
});

test("a second load installs no second listener", () => {
  const p = page();
  runInPage("speech_bridge", p.window);
  assert.strictEqual(p.listeners.length, 1);
  assert.strictEqual(p.window.__VEMRA_DESKTOP_BRIDGE_INSTALLED__, true);
});
