// Launcher scope guard: a window shows one panel. When its top frame lands on the launcher's
// entry page of its own origin (or on a page the launcher chose), it goes back to its start
// address, with a loop breaker so a start address that ends on the launcher cannot bounce on.
(function () {
  "use strict";
  var KEEP_PARAMS = ["auth", "next", "redirect", "share", "vemra_sso", "signin", "login", "ticket"];
  var LAUNCHER_ENTRIES = ["", "/", "/index.html", "/index.htm", "/home"];
  var EXEMPT_PANEL = "/app/browser";
  var BOUNCE_KEY = "vemra.scope.bounce";
  var MAX_BOUNCES = 3;
  var BOUNCE_WINDOW_MS = 15000;
  var FALLBACK_KEY = "vmb";
  var MAX_FALLBACK_BOUNCES = 2;

  function parsed(address) {
    try {
      return new URL(address);
    } catch (e) {
      return null;
    }
  }

  function isLauncherEntry(path) {
    return LAUNCHER_ENTRIES.indexOf(path) >= 0;
  }

  function hasKeepParam(url) {
    for (var i = 0; i < KEEP_PARAMS.length; ++i) {
      if (url.searchParams.has(KEEP_PARAMS[i])) return true;
    }
    return false;
  }

  // The address to send the window back to, or "" to leave it alone.
  function scopeTarget(start, here, referrer) {
    var startUrl = parsed(start);
    var hereUrl = parsed(here);
    if (!startUrl || !hereUrl) return "";
    if (hereUrl.origin !== startUrl.origin) return "";
    var panel = /^\/app\/[^\/]+/.exec(startUrl.pathname);
    if (!panel) return "";
    var ownPanel = panel[0];
    if (ownPanel === EXEMPT_PANEL) return "";
    var path = hereUrl.pathname;
    if (path === ownPanel || path.indexOf(ownPanel + "/") === 0) return "";
    if (hasKeepParam(hereUrl)) return "";
    if (isLauncherEntry(path)) return startUrl.href;
    if (referrer) {
      var from = parsed(referrer);
      if (from && from.origin === startUrl.origin && isLauncherEntry(from.pathname)) return startUrl.href;
    }
    return "";
  }

  // The "vmb" count carried in `address`: the digits after the first "vmb=" that follows a '?' or '&'.
  function fallbackCount(address) {
    var found = /[?&]vmb=(\d+)/.exec(address);
    return found ? parseInt(found[1], 10) : 0;
  }

  function withFallbackCount(target, count) {
    var url = new URL(target);
    url.searchParams.set(FALLBACK_KEY, String(count));
    return url.href;
  }

  // The bounce count of the stored record, 0 when it is stale or not one of ours; throws on a
  // text that is not JSON.
  function storedCount(text, now) {
    if (text === null || text === undefined) return 0;
    var record = JSON.parse(text);
    if (record && typeof record.t === "number" && typeof record.n === "number" && now - record.t < BOUNCE_WINDOW_MS)
      return Math.trunc(record.n);
    return 0;
  }

  // One page load: `page` gives the window's start address, the current address, the referrer,
  // session storage, the clock and the navigation.
  function guardPage(page) {
    var start = page.startAddress;
    if (typeof start !== "string" || start === "") return;
    var here = page.here;
    var target = scopeTarget(start, here, page.referrer);
    if (!target) return;
    try {
      var storage = page.storage();
      var now = page.now();
      var count = storedCount(storage.getItem(BOUNCE_KEY), now);
      if (count >= MAX_BOUNCES) return;
      storage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: now }));
      page.replace(target);
    } catch (e) {
      var carried = fallbackCount(here);
      if (carried >= MAX_FALLBACK_BOUNCES) return;
      page.replace(withFallbackCount(target, carried + 1));
    }
  }

  if (typeof module === "object" && module !== null && typeof module.exports === "object") {
    module.exports = { scopeTarget: scopeTarget, guardPage: guardPage, fallbackCount: fallbackCount,
                       KEEP_PARAMS: KEEP_PARAMS };
    return;
  }

  try {
    if (window.__VM_SCOPE_GUARD__) return;
    window.__VM_SCOPE_GUARD__ = true;
    window.__vmScopeTarget = scopeTarget;
    if (window.top !== window.self) return;
    var referrer = "";
    try {
      referrer = String(document.referrer || "");
    } catch (e) {
      referrer = "";
    }
    guardPage({
      startAddress: window.__VM_PANEL_URL,
      here: String(window.location.href),
      referrer: referrer,
      storage: function () { return window.sessionStorage; },
      now: function () { return Date.now(); },
      replace: function (address) { window.location.replace(address); },
    });
  } catch (e) {
    // the guard never breaks a page
  }
})();
