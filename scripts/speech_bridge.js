// Desktop speech bridge: answers the panels' "vemra.tts." messages posted to this window with
// the shell's speech commands. Silent where the shell has no speech engine, so the panel keeps
// its own web speech.
(function () {
  "use strict";
  var PLATFORM_DOMAIN = __VEMRA_PLATFORM_DOMAIN__;
  var MAX_TEXT = 400; // UTF-16 code units
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;
  var PREFIX = "vemra.tts.";

  // `pageOrigin` is this page's own origin.
  function isTrustedOrigin(origin, pageOrigin) {
    if (origin === pageOrigin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false; // "null" of an opaque origin too
    }
    var suffix = "." + PLATFORM_DOMAIN;
    return host === PLATFORM_DOMAIN || (host.length > suffix.length && host.slice(-suffix.length) === suffix) ||
      host === "localhost" || host === "127.0.0.1";
  }

  // The text passed on, or null when nothing is left to say: cut first, then trimmed. The cut
  // never splits a surrogate pair: a lone half is no text, and the shell refuses the call.
  function speechText(text) {
    if (typeof text !== "string") return null;
    var end = MAX_TEXT;
    if (text.length > end) {
      var last = text.charCodeAt(end - 1);
      var next = text.charCodeAt(end);
      if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) end -= 1;
    }
    var said = text.slice(0, end).trim();
    return said === "" ? null : said;
  }

  function speechLang(lang) {
    return typeof lang === "string" ? lang : DEFAULT_LANG;
  }

  function speechRate(rate) {
    return typeof rate === "number" && rate > 0 && rate <= 2 ? rate : DEFAULT_RATE;
  }

  // The pong's target origin: an opaque origin can only be reached with "*".
  function replyOrigin(origin) {
    return origin === "null" ? "*" : origin;
  }

  if (typeof module === "object" && module !== null && typeof module.exports === "object") {
    module.exports = { isTrustedOrigin: isTrustedOrigin, speechText: speechText, speechLang: speechLang,
                       speechRate: speechRate, replyOrigin: replyOrigin, MAX_TEXT: MAX_TEXT };
    return;
  }

  try {
    if (window.__VEMRA_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__VEMRA_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__VEMRA_DESKTOP__ = true;
  } catch (e) {
    return;
  }

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  // The shell's invoke as a promise; a missing API or a throwing call rejects.
  function invoke(cmd, args) {
    try {
      var api = window.__SHELL__;
      if (!api || !api.core || typeof api.core.invoke !== "function") return Promise.reject(new Error("no shell"));
      return Promise.resolve(api.core.invoke(cmd, args));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  function quietly(promise) {
    promise.then(null, function () {});
  }

  // Calls `then` with whether native speech is there: at once once probed (so requests keep
  // their order), else when the shell has answered the one probe of this page.
  function probeNativeTts(then) {
    if (nativeTtsProbed) {
      then(nativeTtsAvailable);
      return;
    }
    nativeTtsProbed = true;
    invoke("tts_available", {}).then(function (answer) {
      nativeTtsAvailable = !!answer;
    }, function () {
      nativeTtsAvailable = false;
    }).then(function () {
      then(nativeTtsAvailable);
    }).then(null, function () {});
  }

  function onSpeak(data) {
    var text = speechText(data.text);
    if (text === null) return;
    var lang = speechLang(data.lang);
    var rate = speechRate(data.rate);
    probeNativeTts(function (available) {
      if (available) quietly(invoke("tts_speak", { text: text, lang: lang, rate: rate }));
    });
  }

  function onPing(event) {
    var source = event.source || window;
    var origin = replyOrigin(event.origin);
    probeNativeTts(function (available) {
      if (!available) return;
      try {
        source.postMessage({ type: "vemra.tts.pong" }, origin);
      } catch (e) {
        // the sender may be gone or unreachable
      }
    });
  }

  window.addEventListener("message", function (event) {
    try {
      var data = event.data;
      if (!data || typeof data.type !== "string" || data.type.indexOf(PREFIX) !== 0) return;
      if (!isTrustedOrigin(event.origin, window.location.origin)) return;
      if (data.type === "vemra.tts.speak") onSpeak(data);
      else if (data.type === "vemra.tts.stop") {
        if (nativeTtsAvailable) quietly(invoke("tts_stop", {}));
      } else if (data.type === "vemra.tts.ping") onPing(event);
    } catch (e) {
      // never into the page
    }
  });
})();
