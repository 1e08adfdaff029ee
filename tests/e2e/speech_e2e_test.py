"""The speech bridge and the speech commands in the real engine: a page and its frames post
speech messages to the window, and a stand-in spd-say first on a private PATH records what the
shell asked of it."""
import json
import os
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, PlatformTestCase, main  # noqa: E402

PAGE = f"https://{APP_HOST}/speech/page.html"

# Appends its arguments as one JSON line to $SPD_RECORD.
STAND_IN = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["SPD_RECORD"], "a") as record:
    record.write(json.dumps(sys.argv[1:]) + "\\n")
"""


class SpeechTest(PlatformTestCase):
    def stand_in_path(self, with_spd_say=True):
        folder = tempfile.mkdtemp(prefix="vemra-e2e-spd-")
        self.record = os.path.join(folder, "record")
        if not with_spd_say:
            # Only `which` on PATH, so a speech-dispatcher installed here cannot answer.
            os.symlink("/usr/bin/which", os.path.join(folder, "which"))
            return folder
        program = os.path.join(folder, "spd-say")
        with open(program, "w") as out:
            out.write(STAND_IN)
        os.chmod(program, stat.S_IRWXU)
        return folder + ":" + os.environ.get("PATH", "/usr/bin:/bin")

    def runs(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return [json.loads(line) for line in record if line.strip()]

    def test_speech_messages_reach_spd_say(self):
        shell = self.start_shell(PAGE, PATH=self.stand_in_path(), SPD_RECORD=self.record)
        report = self.wait_report("speech", timeout=40)
        self.assertNotIn("failure", report)
        self.assertTrue(report["desktop"], report)
        self.assertTrue(report["firstPong"], report)
        self.assertTrue(report["trustedFramePong"], report)

        spoken = [
            ["-r", "50", "-l", "en", "--", "a" * 398],  # cut to 400 units, then trimmed
            ["-r", "0", "-l", "fa", "--", "سلام"],
            ["-r", "0", "-l", "de", "--", "rate out of range"],  # 2.5 is out of range: rate 1
            ["-r", "0", "-l", "en", "--", "x" + "\U0001F600" * 199],  # never half a pair
            ["-r", "-50", "-l", "fa", "--", "from a frame"],
        ]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and len([r for r in self.runs() if r != ["-C"]]) < len(spoken):
            time.sleep(0.1)
        time.sleep(0.5)
        runs = self.runs()
        self.assertEqual([r for r in runs if r != ["-C"]], spoken, shell.output()[-2000:])
        # Every speak cancels first, and so does the stop; the blank text and the foreign frame
        # reach nothing.
        self.assertEqual(runs.count(["-C"]), len(spoken) + 1, runs)
        self.assertNotIn("foreign", json.dumps(runs))

    def test_without_spd_say_there_is_no_pong(self):
        self.start_shell(PAGE, PATH=self.stand_in_path(with_spd_say=False), SPD_RECORD="/nonexistent")
        report = self.wait_report("speech", timeout=40)
        self.assertTrue(report["desktop"], report)
        self.assertFalse(report["firstPong"], report)
        self.assertFalse(report["trustedFramePong"], report)


if __name__ == "__main__":
    main()
