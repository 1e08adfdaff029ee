"""The add-on installer bridge in the real engine: the store page on its path streams add-on
installers from the local platform into the shell's add-on slot and has the shell run them.

The installers are shell scripts named .AppImage (so this system runs them as programs) that
record their arguments and their own SHA-256; the server remembers the SHA-256 of every
installer it sent."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, DOMAIN, PlatformTestCase, main  # noqa: E402

STORE = f"https://{APP_HOST}/app/sibrel-desktop"
MIB = 1024 * 1024
ORDER = ["downloading", "verifying", "installing", "installed"]


def install(key, url, **fields):
    return {"name": key, "request": dict(op="install", key=key, url=url, **fields), "until": "final"}


class InstallerBridgeTest(PlatformTestCase):
    def run_store(self, case, steps, address=STORE):
        self.platform.plans[case] = {"steps": steps}
        self.install_record = tempfile.mktemp(prefix="vemra-e2e-installs-")
        self.addCleanup(lambda: os.path.exists(self.install_record) and os.remove(self.install_record))
        shell = self.start_shell(f"{address}?case={case}", VEMRA_E2E_INSTALL_RECORD=self.install_record)
        report = self.wait_report(lambda r: r.get("page") == "store", timeout=120, describe=f"store {case}")
        self.assertNotIn("failure", report)
        return shell, {result["name"]: result for result in report["results"]}, report

    def states(self, result):
        return [r for r in result["replies"] if r["op"] == "state"]

    def progress(self, result):
        return [r for r in result["replies"] if r["op"] == "progress"]

    def assert_final(self, result, state, **fields):
        """Exactly one final state, the last reply, with these fields."""
        states = self.states(result)
        finals = [s for s in states if s["state"] in ("installed", "failed", "cancelled")]
        self.assertEqual(len(finals), 1, result)
        self.assertEqual(result["replies"][-1], finals[0], result)
        self.assertEqual(finals[0]["state"], state, result)
        for name, value in fields.items():
            self.assertEqual(finals[0].get(name), value, result)

    def installs(self):
        if not os.path.exists(self.install_record):
            return []
        with open(self.install_record) as record:
            return [line.split() for line in record if line.strip()]

    def downloads(self, name):
        return [r for r in self.platform.requests if r["path"] == "/files/" + name]

    def test_the_store_streams_and_runs_add_ons(self):
        steps = [
            {"name": "hello", "request": {"op": "hello"}, "until": "reply"},
            {"name": "frame", "frame": "/sibrel/frame.html", "until": "quiet", "wait_ms": 1500},
            {"name": "installed", "request": {"op": "installed", "id": "i1"}, "until": "reply"},
            {"name": "launch", "request": {"op": "launch", "id": "l1", "path": "/nowhere/at/all"}, "until": "reply"},
            install("http", f"http://{APP_HOST}/files/http.AppImage"),
            install("foreign", "https://elsewhere.example/files/foreign.AppImage"),
            install("addon", f"https://other.{DOMAIN}/files/addon.AppImage?mib=5&slow=1", size=5 * MIB),
            install("near", "/files/near.AppImage?bytes=3000000", size=3000000 + 4096),
            install("far", "/files/far.AppImage?bytes=3000000", size=3000000 - 4097),
            install("unsized", "/files/unsized.AppImage?bytes=2500000&length=0"),
            install("exit3", "/files/exit3.AppImage?bytes=100000&exit=3", kind="exe"),
            install("missing", "/files/missing.AppImage?status=404"),
            install("escape", "/files/bad%E0%A4.AppImage?bytes=1000"),
            install("readme", "/files/readme.txt?bytes=1000"),
            dict(install("cancel", "/files/cancel.AppImage?mib=8&slow=1"), cancel_at=3 * MIB),
        ]
        shell, results, report = self.run_store("store", steps)
        self.assertTrue(report["bridge"], report)

        self.assertEqual(results["hello"]["replies"], [{"vemraSibrelReply": 1, "op": "hello", "ok": True}])
        self.assertEqual(results["frame"]["replies"], [], "a frame's request is not answered")
        installed = results["installed"]["replies"]
        self.assertEqual(len(installed), 1, installed)
        self.assertEqual(installed[0]["op"], "installed")
        self.assertIsInstance(installed[0]["apps"], list)
        launched = results["launch"]["replies"]
        self.assertEqual(len(launched), 1, launched)
        self.assertEqual(launched[0]["op"], "launched")
        self.assertTrue(launched[0].get("error"), launched)

        # Refused at once: one reply, nothing downloaded.
        for key in ("http", "foreign"):
            self.assertEqual(results[key]["replies"], [{"vemraSibrelReply": 1, "op": "state", "key": key,
                                                         "state": "failed", "reason": "not a Vemra address"}])
            self.assertEqual(self.downloads(key + ".AppImage"), [])

        addon = results["addon"]
        self.assertEqual([s["state"] for s in self.states(addon)], ORDER, addon)
        self.assert_final(addon, "installed", path="")
        progress = self.progress(addon)
        self.assertGreaterEqual(len(progress), 2, progress)
        self.assertTrue(all(p["rate"] > 0 for p in progress[:-1]), progress)
        self.assertEqual(progress[-1], {"vemraSibrelReply": 1, "op": "progress", "key": "addon",
                                        "received": 5 * MIB, "total": 5 * MIB, "rate": 0})
        received = [p["received"] for p in progress]
        self.assertEqual(received, sorted(received))
        # The store's own cookie, which no script can read, went with the download from another
        # host of the platform: the page's credentials are included.
        self.assertIn("vemra_store=e2e", self.downloads("addon.AppImage")[0]["cookie"] or "")

        self.assert_final(results["near"], "installed")
        far = results["far"]
        self.assertEqual([s["state"] for s in self.states(far)], ["downloading", "verifying", "failed"], far)
        self.assert_final(far, "failed", reason="size differs from the catalogue")
        unsized = results["unsized"]
        self.assert_final(unsized, "installed")
        self.assertEqual(self.progress(unsized)[-1]["total"], 2500000)
        self.assert_final(results["exit3"], "failed", reason="installer exit 3")
        self.assert_final(results["missing"], "failed", reason="download 404")
        self.assert_final(results["escape"], "failed", reason="bad file name")
        self.assertEqual(len(self.states(results["escape"])), 1)
        self.assertEqual(self.downloads("bad%E0%A4.AppImage"), [])
        self.assert_final(results["readme"], "failed", reason="unsupported installer kind")

        cancel = results["cancel"]
        self.assert_final(cancel, "cancelled")
        self.assertTrue(cancel["replies"][-1]["reason"], cancel)
        self.assertLess(max(p["received"] for p in self.progress(cancel)), 8 * MIB, cancel)

        # Each installer that got through ran once, with "/S", as the very bytes the server sent.
        runs = self.installs()
        sizes = sorted(self.platform.installers.get(run[-1]) for run in runs)
        self.assertEqual(sizes, sorted([5 * MIB, 3000000, 2500000, 100000]), runs)
        self.assertTrue(all(run[:2] == ["ran", "/S"] for run in runs), runs)
        # Installed, refused and cancelled files alike are gone from the add-on folder.
        folder = os.path.join(shell.home, "vemra-sibrel")
        self.assertEqual(os.listdir(folder) if os.path.isdir(folder) else [], [], shell.output()[-2000:])

    def test_files_for_the_opener_stay_while_the_shell_runs(self):
        # Files that are no program of this system go to the desktop's opener, which returns at
        # once; the program it starts reads the file later, after the next download has begun.
        bin_folder = tempfile.mkdtemp(prefix="vemra-e2e-opener-")
        self.addCleanup(shutil.rmtree, bin_folder, True)
        opened = os.path.join(bin_folder, "opened")
        with open(os.path.join(bin_folder, "xdg-open"), "w") as opener:
            opener.write('#!/bin/sh\n(sleep 1.5; sha256sum < "$1" | cut -d" " -f1 >> "%s") &\n' % opened)
        os.chmod(os.path.join(bin_folder, "xdg-open"), 0o755)
        steps = [install("first", "/files/doc.exe?bytes=5000"), install("second", "/files/doc.exe?bytes=6000"),
                 {"name": "later", "request": {"op": "hello"}, "until": "quiet", "wait_ms": 2500}]
        self.platform.plans["opener"] = {"steps": steps}
        self.install_record = tempfile.mktemp(prefix="vemra-e2e-installs-")
        self.start_shell(f"{STORE}?case=opener", VEMRA_E2E_INSTALL_RECORD=self.install_record,
                         PATH=bin_folder + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        report = self.wait_report(lambda r: r.get("page") == "store", timeout=60, describe="store opener")
        results = {result["name"]: result for result in report["results"]}
        self.assert_final(results["first"], "installed")
        self.assert_final(results["second"], "installed")
        # Each reader found the very bytes of its own download, the first one too.
        with open(opened) as record:
            read = sorted(self.platform.installers.get(line.strip()) for line in record)
        self.assertEqual(read, [5000, 6000])

    def test_no_bridge_on_another_path(self):
        steps = [{"name": "hello", "request": {"op": "hello"}, "until": "quiet", "wait_ms": 1500},
                 install("addon", "/files/elsewhere.AppImage?bytes=1000")]
        steps[1]["until"] = "quiet"
        steps[1]["wait_ms"] = 1500
        _, results, report = self.run_store("nobridge", steps, address=STORE + "x")
        self.assertFalse(report["bridge"], report)
        self.assertFalse(report["startHello"], report)
        self.assertEqual(results["hello"]["replies"], [])
        self.assertEqual(results["addon"]["replies"], [])
        self.assertEqual(self.downloads("elsewhere.AppImage"), [])


if __name__ == "__main__":
    main()
