#!/usr/bin/env python3
"""The invoke channel attacked from real pages: a call is judged by the document whose page API
made it and only while that document is its frame's current one; listeners are granted per
document and natively; arguments that cannot be sent are refused with their reason; a refused
call costs the shell no copy of its arguments.
"""
import json
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import PlatformTestCase, main  # noqa: E402

OWN = "https://app.vemra.test"
ELSEWHERE = "https://elsewhere.example"
GONE = {"ok": False, "error": "the calling document is gone"}
NULL = {"ok": True, "value": None}


def refused(cmd):
    return {"ok": False, "error": f"Command {cmd} not allowed by ACL"}


def attack(origin, mode, **query):
    extra = "".join(f"&{key}={value}" for key, value in query.items())
    return f"{origin}/e2e/attack.html?mode={mode}{extra}"


def visit(address):
    """The own page that takes the main window to `address` (the shell starts on its own host only)."""
    return attack(OWN, "visit", next=urllib.parse.quote(address, safe=""))


def high_water_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


class Attack(PlatformTestCase):
    def report_of(self, mode, timeout=30, **match):
        def wanted(report):
            return (report.get("page") == "attack" and report.get("mode") == mode
                    and all(report.get(key) == value for key, value in match.items()))
        report = self.wait_report(wanted, timeout=timeout, describe=f"attack {mode}")
        self.assertNotIn("failure", report)
        return report

    def test_a_held_function_does_not_speak_for_the_next_document(self):
        self.start_shell(visit(attack(ELSEWHERE, "held")))
        report = self.report_of("held")
        self.assertEqual(report["own"], refused("core:app|name"))
        self.assertEqual(report["answers"], [GONE, GONE, GONE])

    def test_a_refused_listener_hears_nothing_whatever_the_page_replaced(self):
        self.start_shell(attack(OWN, "panel-then"))
        report = self.report_of("panel-then")
        self.assertEqual(report["emitted"], NULL)
        self.assertEqual(report["heard"], {"secret": 42})
        self.assertEqual(report["frame_listen"], refused("core:event|listen"))
        self.assertEqual(report["frame_heard"], [])

    def test_one_documents_unlisten_leaves_anothers_listener(self):
        self.start_shell(attack(OWN, "panel-ids"))
        report = self.report_of("panel-ids")
        self.assertEqual(report["frame"], NULL)
        self.assertEqual(report["emitted"], NULL)
        self.assertEqual(report["heard"], {"n": 4})

    def test_a_call_whose_frame_goes_settles(self):
        self.start_shell(attack(OWN, "gone"))
        self.assertEqual(self.report_of("gone")["answer"], GONE)

    def test_arguments_that_cannot_be_sent_name_their_reason(self):
        self.start_shell(attack(OWN, "args"))
        answers = self.report_of("args", timeout=60)["answers"]
        emit = "invalid argument `args` for command core:event|emit: "
        self.assertEqual(answers["deep"], {"ok": False, "error": emit + "nested deeper than 512 levels"})
        self.assertEqual(answers["cyclic"], {"ok": False, "error": emit + "a cyclic value"})
        self.assertEqual(answers["surrogate"], {"ok": False, "error": emit + "a lone surrogate"})
        self.assertFalse(answers["big"]["ok"], answers["big"])
        self.assertTrue(answers["big"]["error"].startswith(emit + "a value JSON cannot write"), answers["big"])
        self.assertEqual(answers["fine"], NULL)

    def test_event_names_with_a_nul_are_refused(self):
        self.start_shell(attack(OWN, "nul"))
        report = self.report_of("nul")
        for key, command in (("listened", "core:event|listen"), ("emitted", "core:event|emit")):
            self.assertEqual(report[key], {"ok": False, "error": f"invalid argument `event` for command {command}: "
                                                                  "an event name cannot hold U+0000"})
        self.assertIsNone(report["heard"])

    def test_pages_of_the_back_forward_cache_keep_their_own_identity(self):
        self.start_shell(attack(OWN, "cached-panel", cache=1))
        panel = self.report_of("cached-panel", timeout=40)
        answers = panel["answers"]
        self.assertTrue(answers["restored"], "the engine reloaded the panel instead of restoring it")
        self.assertEqual(answers["name"], {"ok": True, "value": "Vemra-sundrel"})
        self.assertTrue(answers["listen"]["ok"], answers["listen"])
        self.assertEqual(answers["emitted"], NULL)
        self.assertEqual(answers["heard"], {"n": 1})
        # Its subscription ended when it left.
        self.assertIsNone(answers["heard_old"])
        foreign = self.report_of("cached-foreign", timeout=40)
        self.assertTrue(foreign["restored"], "the engine reloaded the foreign page instead of restoring it")
        self.assertEqual(foreign["first"][0], refused("core:event|listen"))
        self.assertFalse(foreign["first"][1]["ok"], foreign["first"][1])
        # While cached it heard nothing of the panel's window and made no call.
        self.assertEqual(foreign["heard"], [])
        self.assertEqual(foreign["answers"], [])
        self.assertEqual(foreign["own"], refused("core:app|name"))

    def test_frames_of_a_cached_page_hear_nothing_while_it_is_cached(self):
        self.start_shell(attack(OWN, "cached-framed", cache=1))
        trusted = self.report_of("cached-trusted", timeout=40)
        self.assertEqual(trusted["emitted"], NULL)
        self.assertEqual(trusted["heard"], {"n": 5})
        panel = self.report_of("cached-framed", timeout=40)
        self.assertTrue(panel["restored"], "the engine reloaded the panel instead of restoring it")
        self.assertEqual(panel["frame_heard"], [])

    def test_a_call_out_when_its_page_went_to_the_cache_settles_once(self):
        seen = []

        def slow_client_session(headers, body):
            seen.append(json.loads(body or b"{}"))
            time.sleep(2.5)  # the panel is in the cache by now
            return 403, {}
        self.platform.post_routes["/api/sso/client-session"] = slow_client_session
        self.start_shell(attack(OWN, "cached-out", cache=1))
        report = self.report_of("cached-out", timeout=60)
        self.assertTrue(report["restored"], "the engine reloaded the panel instead of restoring it")
        self.assertEqual(seen, [{"ticket": "slow-ticket-e2e"}])
        self.assertEqual(report["out"], GONE)
        self.assertEqual(report["settled"], 1)

    def test_a_refused_call_costs_only_its_header(self):
        mib = 64
        shell = self.start_shell(visit(attack(ELSEWHERE, "refused", mib=mib)))
        self.report_of("refused", phase="ready")
        before = high_water_kib(shell.proc.pid)
        report = self.report_of("refused", timeout=120, phase="done")
        self.assertEqual(report["answers"], [refused("vemra_update_chunk")] * 4)
        grown = high_water_kib(shell.proc.pid) - before
        # The engine hands the shell each message as its buffer and its decoded form; a copy or a
        # reading of the arguments by the shell would be a third.
        self.assertLess(grown, 2.5 * mib * 1024, f"the shell's high-water mark grew by {grown} KiB")

if __name__ == "__main__":
    main()
