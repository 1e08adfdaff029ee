#!/usr/bin/env python3
"""Call arguments through the real shell's invoke channel, short and long.

A long call (an update chunk is megabytes of text) is read by another way than a short one;
both must give the shell the values the page sent, and refuse the same calls.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from platform_server import APP_HOST, PlatformTestCase, main  # noqa: E402

# A lone surrogate is no Unicode text: the shell refuses such arguments as it reads them.
REFUSED = {"lone surrogate", "lone surrogate key"}
CASES = ("plain", "nul in string", "nul in key", "numbers", "empty string", "empty key", "deep",
         "non-BMP and Persian", "lone surrogate", "lone surrogate key")


class LongCalls(PlatformTestCase):
    def test_long_and_short_calls_carry_the_same_values(self):
        self.start_shell(f"https://{APP_HOST}/bench/echo.html")
        report = self.wait_report("echo", timeout=60)
        self.assertEqual(report.get("channel"), "shell", report)
        for size in ("short", "long"):
            for case in CASES:
                with self.subTest(size=size, case=case):
                    want = ("rejected: invalid argument `args` for command core:event|emit: a lone surrogate"
                            if case in REFUSED else "same")
                    self.assertEqual(report["results"].get(f"{size} {case}"), want)


if __name__ == "__main__":
    main()
