#!/usr/bin/env python3
"""What pages can and cannot see of the invoke channel, in the real shell: calls leave no trace
a page script could observe or forge, callers are judged by their own document's origin, events
reach only the documents that listened, odd but real addresses pass, and navigations the engine
will not show leave the page as it is.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, PlatformTestCase, main, page_address  # noqa: E402

OWN = f"https://{APP_HOST}"
ELSEWHERE = "https://elsewhere.example"
NAME = {"ok": True, "value": "Vemra-sundrel"}
NULL = {"ok": True, "value": None}

# Events the desktop may send any page at any time (focus, pointer, size), not the channel's.
AMBIENT = {"focus", "blur", "focusin", "focusout", "visibilitychange", "resize", "scroll", "scrollend",
           "selectionchange", "mousemove", "mouseover", "mouseout", "mouseenter", "mouseleave",
           "pointermove", "pointerover", "pointerout", "pointerenter", "pointerleave", "pointerrawupdate"}


def refused(cmd):
    return {"ok": False, "error": f"Command {cmd} not allowed by ACL"}


def not_ambient(seen):
    return [what for what in seen if what.split(" ")[-1] not in AMBIENT]


def isolation(origin, mode, **query):
    extra = "".join(f"&{key}={value}" for key, value in query.items())
    return f"{origin}/e2e/isolation.html?mode={mode}{extra}"


class Isolation(PlatformTestCase):
    def report_of(self, mode, timeout=30, after=0, **match):
        def wanted(report):
            return (report.get("page") == "isolation" and report.get("mode") == mode
                    and all(report.get(key) == value for key, value in match.items()))
        report = self.wait_report(wanted, timeout=timeout, describe=f"isolation {mode}", after=after)
        self.assertNotIn("failure", report)
        return report

    def test_calls_leave_nothing_a_page_sees_or_forges(self):
        self.start_shell(isolation(OWN, "quiet"))
        report = self.report_of("quiet")
        answers = report["answers"]
        self.assertEqual(not_ambient(report["seen"]), [])
        self.assertEqual(answers["ready"], NULL)
        self.assertEqual(answers["name"], NAME)
        self.assertEqual(answers["emit"], NULL)
        self.assertEqual(answers["heard"], {"n": 7})
        self.assertEqual(answers["forged"], NAME)
        self.assertFalse(answers["message_handler"])
        emit = "invalid argument `args` for command core:event|emit: "
        self.assertEqual(answers["deep"], {"ok": False, "error": emit + "nested deeper than 512 levels"})
        self.assertEqual(answers["too_deep"], {"ok": False, "error": emit + "nested deeper than 512 levels"})
        self.assertEqual(answers["deepest_allowed"], NULL)
        self.assertEqual(answers["surrogate"], {"ok": False, "error": emit + "a lone surrogate"})
        self.assertEqual(answers["after"], NAME)

    def test_opaque_origins_get_no_grants(self):
        self.start_shell(isolation(OWN, "frames"))
        frames = self.report_of("frames")["frames"]
        # A sandboxed frame on the panel's own host, and a data: document: opaque, refused.
        self.assertEqual(frames.get("sandboxed"), [refused("vemra_app_ready"), refused("core:app|name")])
        self.assertEqual(frames.get("data"), [refused("vemra_app_ready"), refused("core:app|name")])
        # A srcdoc frame has its parent's origin, and the window is the main one.
        self.assertEqual(frames.get("srcdoc"), [NULL, NAME])

    def test_navigations_the_engine_will_not_show_keep_the_page(self):
        self.start_shell(isolation(OWN, "schemes"))
        report = self.report_of("schemes", timeout=40)
        self.assertEqual(report["tried"], ["mailto:someone@vemra.test", "tel:+4912345", "vemra-unknown-scheme:anything"])
        self.assertEqual(report["href"], isolation(OWN, "schemes"))
        self.assertEqual(report["title"], "Vemra e2e isolation")

    def test_events_stay_with_the_document_that_listened(self):
        watch = isolation(ELSEWHERE, "watch")
        emitter = isolation(OWN, "emitter")
        self.start_shell(isolation(OWN, "listener", emitter=emitter, next=watch))
        self.assertEqual(self.report_of("listener")["opened"], NULL)
        self.report_of("watch", ready=True)
        after = len(self.platform.reports())
        self.platform.plans["emit-go"] = {"steps": [], "next": None}
        emitted = self.report_of("emitter")
        self.assertEqual(emitted["emitted"], NULL)
        self.assertEqual(emitted["heard"], {"secret": 42})
        seen = self.report_of("watch", timeout=30, after=after)
        self.assertNotIn("ready", seen)
        self.assertEqual(not_ambient(seen["seen"]), [])


# Characters the engine keeps in queries and fragments, which strict RFC 3986 refuses.
ODD = "&odd=[1]|^{}%zz#f[]{}|^%"


class EngineAddresses(PlatformTestCase):
    def test_odd_characters_pass_the_check_and_the_gate(self):
        address = page_address(OWN, "odd") + ODD
        child = page_address(OWN, "odd-child") + ODD
        self.platform.plans["odd"] = {"steps": [
            {"call": "vemra_app_ready"}, {"call": "vemra_gate_open"}, {"call": "core:app|name"},
            {"call": "vemra_open_window", "args": {"url": child, "label": "odd-child"}},
        ], "next": None}
        self.platform.plans["odd-child"] = {"steps": [], "next": None}
        self.start_shell(address)
        report = self.wait_case("odd")
        # Taken as the start address, not dropped for the panel address.
        self.assertEqual(report["href"], address)
        self.assertEqual([r.get("ok") for r in report["results"]], [True] * 4, report["results"])
        # The new window opens the address as it was given.
        self.assertEqual(self.wait_case("odd-child")["href"], child)


if __name__ == "__main__":
    main()
