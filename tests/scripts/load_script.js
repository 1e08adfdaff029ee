// Loads a page script from scripts/ the way the shell embeds it, with the platform's domain
// written in: as a module of its pure functions, or into a stand-in window of a test's making.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const SCRIPTS = path.join(__dirname, "..", "..", "scripts");

function source(name, domain) {
  return fs.readFileSync(path.join(SCRIPTS, name + ".js"), "utf8")
    .split("__VEMRA_PLATFORM_DOMAIN__").join(JSON.stringify(domain));
}

// The script's pure functions.
function load(name, domain = "vemra.test") {
  const module = { exports: {} };
  vm.runInNewContext(source(name, domain), { module, URL, btoa }, { filename: name + ".js" });
  return module.exports;
}

// Runs the script as a page would, with `window` as its global window; `globals` adds more.
function runInPage(name, window, globals = {}, domain = "vemra.test") {
  vm.runInNewContext(source(name, domain), { window, URL, btoa, ...globals }, { filename: name + ".js" });
}

module.exports = { load, runInPage };
