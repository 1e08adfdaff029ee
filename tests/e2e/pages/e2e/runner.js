// Runs the plan the test server holds for this page's case (?case=<name>), one step after
// another, reports every answer to /report and then follows the plan's `next` address; a plan
// with `then: <case>` instead stays on this page, waits until the test has put that case's plan
// on the server (so the test can look at the window in between) and runs it here.
// Steps: {call, args} through __SHELL__.core.invoke; {internal, args} through
// __SHELL_INTERNALS__.invoke; {forged, args, key} as a hand-made message; {frame: address}
// embeds a frame and waits for it to run and report its own case; {emit, payload} through
// __SHELL__.event.emit; {expect_event: name, after: [steps]} listens, runs `after`, waits;
// {together: [steps]} starts its steps at once and waits for them all.
(function () {
  "use strict";

  function internal(cmd, args) {
    var api = window.__SHELL_INTERNALS__;
    if (!api || typeof api.invoke !== "function") {
      return Promise.resolve({ cmd: cmd, internal: true, ok: false, error: "no shell" });
    }
    return Promise.resolve().then(function () { return api.invoke(cmd, args || {}); }).then(
      function (value) { return { cmd: cmd, internal: true, ok: true, value: value === undefined ? null : value }; },
      function (error) { return { cmd: cmd, internal: true, ok: false, error: typeof error === "string" ? error : String(error) }; });
  }

  function emit(name, payload) {
    var api = e2e.shell();
    if (!api || !api.event || typeof api.event.emit !== "function") {
      return Promise.resolve({ emit: name, ok: false, error: "no shell" });
    }
    return Promise.resolve().then(function () { return api.event.emit(name, payload); }).then(
      function () { return { emit: name, ok: true }; },
      function (error) { return { emit: name, ok: false, error: String(error) }; });
  }

  // Embeds a frame and waits until it has run and reported its own case (or the step's
  // timeout_ms, 8 s by default, has passed), so this page does not navigate away under it.
  function frame(address, timeoutMs) {
    var element = document.createElement("iframe");
    return new Promise(function (resolve) {
      var timer = setTimeout(function () { finish(false); }, timeoutMs || 8000);
      function onDone(event) {
        if (event.source === element.contentWindow && event.data && event.data.__e2eFrameDone === 1) finish(true);
      }
      function finish(done) {
        clearTimeout(timer);
        window.removeEventListener("message", onDone);
        resolve({ frame: address, done: done });
      }
      window.addEventListener("message", onDone);
      element.src = address;
      document.body.appendChild(element);
    });
  }

  function runStep(step) {
    if ("call" in step) return e2e.call(step.call, step.args);
    if ("internal" in step) return internal(step.internal, step.args);
    if ("forged" in step) return e2e.forged(step.forged, step.args, step.key);
    if ("frame" in step) return frame(step.frame, step.timeout_ms);
    if ("emit" in step) return emit(step.emit, step.payload);
    if ("together" in step) return Promise.all(step.together.map(runStep)).then(function (all) { return { together: all }; });
    if ("expect_event" in step) {
      var heard = e2e.nextEvent(step.expect_event, step.timeout_ms);
      // Give the listener its round trip to the shell before the steps that make the event.
      return new Promise(function (resolve) { setTimeout(resolve, 300); })
        .then(function () { return runSteps(step.after || []); })
        .then(function (after) { return heard.then(function (event) { event.after = after; return event; }); });
    }
    return Promise.resolve({ error: "unknown step " + JSON.stringify(step) });
  }

  function runSteps(steps) {
    var results = [];
    return steps.reduce(function (done, step) {
      return done.then(function () { return runStep(step); }).then(function (result) { results.push(result); });
    }, Promise.resolve()).then(function () { return results; });
  }

  var PLAN_POLL_MS = 100;
  var PLAN_WAIT_MS = 120000;

  function fetchPlan(name) {
    return fetch("/e2e/plan?case=" + encodeURIComponent(name)).then(function (answer) {
      if (!answer.ok) throw new Error("no plan for case " + name);
      return answer.json();
    });
  }

  // The plan for `name` once the test has put it on the server.
  function awaitPlan(name) {
    var deadline = Date.now() + PLAN_WAIT_MS;
    function poll() {
      return fetchPlan(name).catch(function (error) {
        if (Date.now() > deadline) throw error;
        return new Promise(function (resolve) { setTimeout(resolve, PLAN_POLL_MS); }).then(poll);
      });
    }
    return poll();
  }

  function runCase(name, plan) {
    return plan.then(function (plan) {
      return runSteps(plan.steps || []).then(function (results) {
        var seen = e2e.where();
        seen.page = "calls";
        seen["case"] = name;
        seen.results = results;
        return e2e.report(seen).then(function () {
          if (window.parent !== window) window.parent.postMessage({ __e2eFrameDone: 1 }, "*");
          if (plan.then) return runCase(plan.then, awaitPlan(plan.then));
          if (plan.next) location.replace(plan.next);
        });
      });
    }).catch(function (error) {
      var seen = e2e.where();
      seen.page = "calls";
      seen["case"] = name;
      seen.failure = String(error);
      e2e.report(seen).then(function () {
        if (window.parent !== window) window.parent.postMessage({ __e2eFrameDone: 1 }, "*");
      });
    });
  }

  var name = new URLSearchParams(location.search).get("case") || "";
  runCase(name, fetchPlan(name));
})();
